// SPDX-License-Identifier: MIT
// Files made to cost memory or time: text chunks that inflate to gigabytes,
// chunks and pictures that claim more than the file holds. Each must end
// quickly within a small memory budget, whatever the file claims.
#include "tests/cli/fixture.h"
#include "tests/cli/png_bytes.h"
#include "tests/support/sanitizers.h"

namespace kvrn::test {
namespace {

using namespace png_bytes;

// A sanitizer's shadow memory and quarantine make the resident size say
// little about the tool's own use, and its reserved address space rules out
// a limit on it: such builds (kSanitized) check what the tool says and how
// long it takes.

// One black pixel.
std::string one_pixel_data() { return chunk("IDAT", deflate(rgb_rows(1, 1, std::string(3, '\0')))); }

// Nearly 8 MiB of text in 8 KiB of file, `count` times.
std::string text_bombs(int count) {
  std::string text = chunk("zTXt", std::string("Comment\0\0", 9) +
                                       deflate(std::string((8 << 20) - (64 << 10), 'a')));
  std::string chunks;
  for (int i = 0; i < count; ++i) chunks += text;
  return chunks;
}

// The first rows of a picture of width x height: far less data than it needs.
std::string first_rows(uint32_t width, uint32_t rows) {
  return chunk("IDAT", deflate(std::string((static_cast<size_t>(width) * 3 + 1) * rows, '\0')));
}

struct Hostile {
  const char* what;
  std::string bytes;
  int exit_code;
  const char* message;  // part of the error, for a failure
};

TEST_F(Cli, HostileFilesCostLittleMemoryAndTime) {
  const Hostile files[] = {
      {"1100 text chunks inflating to 8 MiB each, before and after the image data",
       signature + ihdr(1, 1) + text_bombs(550) + one_pixel_data() + text_bombs(550) + iend, 0,
       nullptr},
      {"a text chunk claiming 2^31 - 1 bytes",
       signature + ihdr(1, 1) + chunk_claiming("tEXt", 0x7FFFFFFF), 1,
       "'in.png' is a damaged or truncated PNG file"},
      {"an unknown chunk claiming 2^31 - 1 bytes",
       signature + ihdr(1, 1) + chunk_claiming("prVt", 0x7FFFFFFF), 1,
       "'in.png' is a damaged or truncated PNG file"},
      {"image data claiming 2^31 - 1 bytes",
       signature + ihdr(1, 1) + chunk_claiming("IDAT", 0x7FFFFFFF), 1,
       "'in.png' is a damaged or truncated PNG file"},
      {"8192 x 8192 pixels with the data of two rows",
       signature + ihdr(8192, 8192) + first_rows(8192, 2) + iend, 1,
       "'in.png' is a damaged or truncated PNG file"},
      {"8192 x 8192 interlaced pixels with the data of two rows",
       signature + ihdr(8192, 8192, true) + first_rows(1024, 2) + iend, 1,
       "'in.png' is a damaged or truncated PNG file"},
      {"a pixel whose image data inflates on to 256 MiB",
       signature + ihdr(1, 1) + chunk("IDAT", deflate(std::string(256 << 20, '\0'))) + iend, 1,
       "'in.png' is a damaged or truncated PNG file"},
      {"metadata larger than libpng stores: an iTXt and an eXIf chunk of 1.5 MiB, an unknown "
       "chunk of 9 MiB",
       signature + ihdr(1, 1) +
           chunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + std::string(3 << 19, 'x')) +
           one_pixel_data() + chunk("eXIf", "MM\0*" + std::string(3 << 19, '\0')) +
           chunk("prVt", std::string(9 << 20, 'p')) + iend,
       0, nullptr},
  };
  // The child's peak counts the test process it was forked from; compare
  // with a run that does next to nothing.
  long baseline_kib = tool({"--version"}).peak_kib;
  for (const Hostile& file : files) {
    SCOPED_TRACE(file.what);
    std::ofstream(path("in.png"), std::ios::binary) << file.bytes;
    // The address-space limit only shields the machine from a failure; it
    // is above what a claim of 2 GiB would cost, so that the claims show.
    ToolRun run = run_tool({"blur", "in.png", "out.png", "--self", "0.5"}, dir_,
                           {.address_space = kSanitized ? 0 : 3L << 30});
    EXPECT_EQ(run.exit_code, file.exit_code) << run.err;
    if (file.message) {
      EXPECT_NE(run.err.find(file.message), std::string::npos) << run.err;
      EXPECT_FALSE(fs::exists(path("out.png")));
    } else {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(output("out.png").width, 1);
    }
    if (!kSanitized) {
      EXPECT_LT(run.peak_kib - baseline_kib, 64 << 10) << "KiB";
    }
    EXPECT_LT(run.seconds, 10.0);
    fs::remove(path("out.png"));
  }
}

// What reading costs, counted in the bytes kvrn inflates, which no machine's
// speed changes: the picture's rows, and after the last row no more than the
// 16 KiB of compressed data that may be read then inflate to (deflate makes
// at most 1032 bytes of a byte), and the rest of a match begun in the last
// row, however much image data follows.
TEST_F(Cli, ReadingInflatesLittleMoreThanThePicturesRows) {
  constexpr uint64_t kAfterRows = 1032 * (16 << 10) + 258;
  const std::string pixel = rgb_rows(1, 1, std::string(3, '\0'));
  Random random(61);
  std::string pixels(64 * 48 * 3, '\0');
  for (char& byte : pixels) byte = static_cast<char>(random.between(0, 255));
  const std::string rows = rgb_rows(64, 48, pixels);
  const std::string stream = deflate(rows);
  struct Case {
    const char* what;
    std::string bytes;
    int exit_code;
    uint64_t row_bytes;  // what the picture's rows inflate to
  };
  const Case cases[] = {
      {"a pixel whose image data inflates on to 1 GiB",
       signature + ihdr(1, 1) + image_data(deflate_then_zeros(pixel, 1024)) + iend, 1,
       pixel.size()},
      {"the same, interlaced",
       signature + ihdr(1, 1, true) + image_data(deflate_then_zeros(pixel, 1024)) + iend, 1,
       pixel.size()},
      {"a picture whose image data ends in chunks of one byte",
       signature + ihdr(64, 48) + image_data(stream.substr(0, stream.size() - 40)) +
           image_data(stream.substr(stream.size() - 40), 1) + iend,
       0, rows.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(path("in.png"), std::ios::binary) << c.bytes;
    ToolRun run = run_shell(
        KVRN_PRELOAD KVRN_INFLATE_COUNTER " KVRN_TEST_INFLATED=inflated "
        "$KVRN blur in.png out.png --self 0.5",
        dir_);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.exit_code != 0) {
      EXPECT_NE(run.err.find("'in.png' is a damaged or truncated PNG file"), std::string::npos)
          << run.err;
    }
    uint64_t inflated = 0;
    ASSERT_TRUE(std::ifstream(path("inflated")) >> inflated) << "the count is missing";
    EXPECT_GE(inflated, c.row_bytes);
    EXPECT_LE(inflated, c.row_bytes + kAfterRows);
    fs::remove(path("out.png"));
  }
}

// Interlaced files, whose passes are decoded apart and then spread, give the
// picture they hold, at sizes where some passes are empty.
TEST_F(Cli, InterlacedFilesGiveThePictureTheyHold) {
  const uint32_t sizes[][2] = {{1, 1}, {3, 5}, {8, 8}, {13, 9}, {2, 17}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    Png picture = random_png(static_cast<int>(width), static_cast<int>(height), width * 31 + height,
                             false);
    std::string raw;
    for (int pass = 0; pass < 7; ++pass) {
      uint32_t columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
      if (columns == 0 || rows == 0) continue;
      for (uint32_t row = 0; row < rows; ++row) {
        raw.push_back('\0');
        for (uint32_t column = 0; column < columns; ++column) {
          const uint8_t* pixel = picture.at(static_cast<int>(PNG_COL_FROM_PASS_COL(column, pass)),
                                            static_cast<int>(PNG_ROW_FROM_PASS_ROW(row, pass)));
          raw.append(reinterpret_cast<const char*>(pixel), 3);
        }
      }
    }
    std::ofstream(path("in.png"), std::ios::binary)
        << signature + ihdr(width, height, true) + chunk("IDAT", deflate(raw)) + iend;
    expect_success(tool({"fill", "in.png", "out.png", "--level", "100", "--color", "000000"}));
    expect_same_picture(picture, output("out.png"));
  }
}

}  // namespace
}  // namespace kvrn::test
