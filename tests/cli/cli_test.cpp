// kvrn run as a user runs it. Each subcommand's output is compared with the
// library called directly on the same pixels, held bottom-up as the
// library's bitmaps are; each kind of bad input must give its one-line
// message and exit status and leave no output behind.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/cli/tool.h"
#include "tests/support/random.h"
#include "tests/support/surfaces.h"

namespace {

namespace fs = std::filesystem;
using kvrn::test::Png;
using kvrn::test::Run;

// Pixels as the library holds them: memory row 0 is the picture's bottom row.
std::vector<PXDATA> to_buffer(Png& png) {
  // PNG rows run top down in RGBA order, so both the row and the colour order turn here: in a
  // picture 5 high, y = 0 goes to memory row 4, and red, the first byte, goes to bytes[2]. Alpha
  // travels in the reserved byte, so the library calls see the same fourth byte as the picture
  // holds.
  std::vector<PXDATA> buffer(static_cast<size_t>(png.width) * png.height);
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const uint8_t* p = png.at(x, y);
      PXDATA& q = buffer[static_cast<size_t>(png.height - 1 - y) * png.width + x];
      q.bytes[0] = p[2];
      q.bytes[1] = p[1];
      q.bytes[2] = p[0];
      q.bytes[3] = p[3];
    }
  }
  return buffer;
}

// The picture the tool should write: alpha from the reserved bytes only
// where the effect keeps them; a file without alpha reads back as opaque.
Png from_buffer(const std::vector<PXDATA>& buffer, int width, int height, bool alpha) {
  // Undoes to_buffer: the same row flip and red-blue swap lead back to PNG order. Without alpha
  // the reserved byte is dropped for 255, so whatever the library left there does not matter to
  // the comparison.
  Png png{width, height, std::vector<uint8_t>(buffer.size() * 4), alpha};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const PXDATA& q = buffer[static_cast<size_t>(height - 1 - y) * width + x];
      uint8_t* p = png.at(x, y);
      p[0] = q.bytes[2];
      p[1] = q.bytes[1];
      p[2] = q.bytes[0];
      p[3] = alpha ? q.bytes[3] : 255;
    }
  }
  return png;
}

Png random_png(int width, int height, uint32_t seed, bool alpha = true) {
  kvrn::test::Random random(seed);
  Png png{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4), alpha};
  for (uint8_t& byte : png.rgba) byte = static_cast<uint8_t>(random.between(0, 255));
  if (!alpha) {
    for (size_t i = 3; i < png.rgba.size(); i += 4) png.rgba[i] = 255;
  }
  return png;
}

// Copies a bottom-up buffer into a 32-bit section and back.
void load(kvrn::test::Surface& surface, const std::vector<PXDATA>& pixels) {
  // Both sides are bottom-up, so no row is turned. The surface must hold at least pixels.size()
  // pixels, since copy does not check.
  std::copy(pixels.begin(), pixels.end(), surface.pixels());
}
std::vector<PXDATA> contents(kvrn::test::Surface& surface) {
  return {surface.pixels(), surface.pixels() + surface.width() * surface.height()};
}

void expect_same_picture(const Png& expected, const Png& actual) {
  ASSERT_EQ(expected.width, actual.width);
  ASSERT_EQ(expected.height, actual.height);
  EXPECT_EQ(expected.has_alpha, actual.has_alpha);
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const uint8_t* e = &expected.rgba[(static_cast<size_t>(y) * expected.width + x) * 4];
      const uint8_t* a = &actual.rgba[(static_cast<size_t>(y) * actual.width + x) * 4];
      // Stops at the first differing pixel, since one shifted row would otherwise report a flood
      // of them. The ASSERT leaves just this helper; the calling test goes on.
      ASSERT_TRUE(std::equal(e, e + 4, a)) << "pixel (" << x << ", " << y << ") from the top";
    }
  }
}

// Gives a test a temporary directory of its own, which is also handed to the tool, so the bare
// file names in the arguments and those given to path() mean the same files. A test writes its
// inputs through path(), runs the tool with kvrn(), checks the run with expect_success() and reads
// the result back with output().
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "kvrn-cli-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters in place, so it needs the string's own
    // mutable buffer, and dir_ can be taken from it only afterwards.
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path path(const std::string& name) const { return dir_ / name; }
  Run kvrn(const std::vector<std::string>& arguments) const {
    return kvrn::test::run_tool(arguments, dir_);
  }
  void expect_success(const Run& run) const {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Even a warning on standard error counts as a failure.
    EXPECT_EQ(run.err, "");
  }
  Png output(const std::string& name) const { return kvrn::test::read_png(path(name)); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    // A directory iterator has no fixed order; sorting lets two listings be compared with ==.
    // Entries inside subdirectories are not listed, but a new subdirectory itself is.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// fill: colour 336699 is red 0x33, green 0x66, blue 0x99, so 0x00996633 for
// the library. The rectangle counts from the picture's top-left corner:
// picture rows y .. y + h - 1 are the bottom-up band that ends at H - y.
TEST_F(Cli, FillMatchesTheLibraryAndKeepsAlphaInThePlainVariant) {
  struct Case {
    std::vector<std::string> options;
    bool mmx;
    int x, y, w, h;
  };
  // --level and its value must stay first in the options, because the loop reads the level from
  // options[1].
  const Case cases[] = {
      {{"--level", "30", "--color", "336699"}, false, 0, 0, 7, 5},
      {{"--level", "30", "--color", "#336699", "--mmx"}, true, 0, 0, 7, 5},
      {{"--level", "0", "--color", "336699", "--rect", "2,0,3,2"}, false, 2, 0, 3, 2},
      {{"--level", "55", "--color", "336699", "--rect", "1,3,6,2", "--mmx"}, true, 1, 3, 6, 2},
  };
  Png picture = random_png(7, 5, 11);
  kvrn::test::write_png(path("in.png"), picture);
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"fill", "in.png", "out.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(arguments.back());
    expect_success(kvrn(arguments));

    // For --rect 1,3,6,2 the pointer moves one pixel to the right and the bottom argument is 5 - 3
    // = 2, which selects memory rows 0 and 1, the picture's rows 4 and 3. The stride stays 7, the
    // full width.
    std::vector<PXDATA> expected = to_buffer(picture);
    int level = std::stoi(c.options[1]);
    (c.mmx ? DrawSemiTrans_subMMX : DrawSemiTrans_subNormal)(expected.data() + c.x, c.w, c.h, 7,
                                                             5 - c.y, level, 0x996633);
    // The plain variant must keep the reserved bytes; the other one's output is expected as a file
    // without alpha.
    expect_same_picture(from_buffer(expected, 7, 5, !c.mmx), output("out.png"));
  }
  // Upright: a level-0 fill of the top row's middle pixels makes exactly those the colour.
  expect_success(kvrn({"fill", "in.png", "top.png", "--level", "0", "--color", "336699", "--rect",
                       "2,0,3,1"}));
  // The comparison above passes through to_buffer and from_buffer, where a flip mistaken in the
  // same way by the tool would cancel out. This one uses picture coordinates directly. The
  // rectangle 2,0,3,1 covers x = 2, 3 and 4 of row 0.
  Png top = output("top.png");
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      bool inside = y == 0 && x >= 2 && x < 5;
      const uint8_t* p = top.at(x, y);
      const uint8_t* q = picture.at(x, y);
      if (inside) {
        EXPECT_TRUE(p[0] == 0x33 && p[1] == 0x66 && p[2] == 0x99) << x << "," << y;
      } else {
        EXPECT_TRUE(std::equal(p, p + 4, q)) << x << "," << y;
      }
    }
  }
}

TEST_F(Cli, MaskMatchesTheLibrary) {
  Png picture = random_png(6, 4, 21);
  Png mask = random_png(6, 4, 22, false);
  // A random red byte is 0 about once in 256, too rare for 24 pixels, so every third pixel is
  // given one: 0, 3, up to 21. Index i * 4 is the red byte in RGBA order.
  for (int i = 0; i < 24; i += 3) mask.rgba[i * 4] = 0;  // some red bytes 0: unmarked pixels
  kvrn::test::write_png(path("in.png"), picture);
  kvrn::test::write_png(path("mask.png"), mask);
  struct Case {
    std::vector<std::string> options;
    bool mmx;
    bool fill_unmarked;
  };
  // The first case leaves out --unmarked, so pixels with red 0 must keep the picture; the other
  // two colour them as well.
  const Case cases[] = {
      {{"--level", "40", "--marked", "FF0000"}, false, false},
      {{"--level", "40", "--marked", "FF0000", "--unmarked", "0000FF"}, false, true},
      {{"--level", "40", "--marked", "FF0000", "--unmarked", "0000FF", "--mmx"}, true, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"mask", "in.png", "mask.png", "out.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(::testing::PrintToString(arguments));
    expect_success(kvrn(arguments));
    // The literals below repeat the options: level 40, and the colours with red in the low byte,
    // so FF0000 becomes 0x0000FF and 0000FF becomes 0xFF0000. The unmarked colour is passed in the
    // first case too, where fill_unmarked is false.
    std::vector<PXDATA> expected = to_buffer(picture), m = to_buffer(mask);
    (c.mmx ? DrawSemiTransMJump_subMMX : DrawSemiTransMJump_subNormal)(
        expected.data(), m.data(), 6, 4, 6, 4, 6, 4, 40, 0x0000FF, 0xFF0000, c.fill_unmarked);
    expect_same_picture(from_buffer(expected, 6, 4, !c.mmx), output("out.png"));
  }
}

TEST_F(Cli, FadeWritesNumberedFramesFromTheKeptPictureOrInPlace) {
  Png picture = random_png(5, 3, 31);
  kvrn::test::write_png(path("in.png"), picture);

  expect_success(kvrn({"fade", "in.png", "frames", "--color", "102030", "--frames", "4"}));
  std::vector<PXDATA> source = to_buffer(picture);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    std::vector<PXDATA> frame = source;  // the destination starts as the picture
    // The levels are 75, 50, 25 and 0, as four frames divide 100 evenly. The source stays
    // unchanged through the loop, so the frames do not build on one another.
    FeedInNormal(frame.data(), source.data(), 15, 100 - 25 * k, 0x302010);
    expect_same_picture(from_buffer(frame, 5, 3, true),
                        output("frames/frame_00" + std::to_string(k) + ".png"));
  }
  EXPECT_FALSE(fs::exists(path("frames/frame_005.png")));

  expect_success(kvrn({"fade", "in.png", "out", "--color", "FFFFFF", "--frames", "3", "--mode",
                       "out", "--step", "60", "--mmx"}));
  // Declared outside the loop, unlike the frame above: this mode works in place, so frame 2 is the
  // fade at 60 applied to frame 1. Starting afresh would give three equal pictures.
  std::vector<PXDATA> frame = source;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    FeedOutMMX(frame.data(), 15, 60, 0xFFFFFF);
    expect_same_picture(from_buffer(frame, 5, 3, false),
                        output("out/frame_00" + std::to_string(k) + ".png"));
  }
}

// The buffer blur on bottom-up rows and the device-context blur, whose
// transfers are bottom-up, give the same picture; both keep alpha.
TEST_F(Cli, BlurOfBufferAndOfDeviceContextMatchTheLibrary) {
  Png picture = random_png(6, 5, 41);
  kvrn::test::write_png(path("in.png"), picture);
  std::vector<PXDATA> expected = to_buffer(picture);
  BokashiBitmap(expected.data(), 6, 5, 0.3f);
  for (const char* variant : {"", "--dc"}) {
    SCOPED_TRACE(variant);
    std::vector<std::string> arguments{"blur", "in.png", "out.png", "--self", "0.3"};
    // An empty string would reach the tool as an extra argument, so the variant without an option
    // adds nothing.
    if (*variant) arguments.push_back(variant);
    expect_success(kvrn(arguments));
    expect_same_picture(from_buffer(expected, 6, 5, true), output("out.png"));
  }
}

TEST_F(Cli, StretchMatchesTheLibraryInBothVariants) {
  Png picture = random_png(9, 7, 51, false);
  kvrn::test::write_png(path("in.png"), picture);
  struct Case {
    const char* variant;
    int width, height;
  };
  // The 9x7 source is enlarged and shrunk by both variants; 20x5 grows in width while it shrinks
  // in height.
  for (Case c : {Case{"1", 20, 15}, Case{"1", 3, 2}, Case{"2", 20, 5}, Case{"2", 4, 3}}) {
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(std::string(c.variant) + " " + size);
    expect_success(kvrn({"stretch", "in.png", "out.png", "--size", size, "--variant", c.variant}));
    kvrn::test::Surface source(9, 7), dest(c.width, c.height);
    load(source, to_buffer(picture));
    load(dest, std::vector<PXDATA>(static_cast<size_t>(c.width) * c.height));
    auto stretch = std::string(c.variant) == "1" ? OrgStretchBlt : OrgStretchBlt2;
    ASSERT_EQ(stretch(dest.dc(), c.width, c.height, source.dc(), 9, 7), 1);
    expect_same_picture(from_buffer(contents(dest), c.width, c.height, false), output("out.png"));
  }
}

// One placement of each set-up: a window placement with a view offset, a
// tiled one, a canvas placement and the cut-out from a canvas.
TEST_F(Cli, BackgroundMatchesTheLibraryForEachKindOfPlacement) {
  Png tile = random_png(5, 4, 61, false);
  kvrn::test::write_png(path("tile.png"), tile);
  BGIMAGE image{5, 4};
  // The library's colour has red in the low byte, while a pixel word has blue there: 112233 is
  // 0x332211 as a colour and 0x00112233 as a pixel. Mixing the two up would swap red and blue.
  const unsigned long color = 0x332211;  // written 112233
  PXDATA fill{};
  fill.value = 0x00112233;
  struct Case {
    // The placement name must be options[1], which the trace below prints. The width and height
    // that follow are the size of the output, not of the area: 17x13 with the view at 3,2 leaves
    // 14x11.
    std::vector<std::string> options;
    int width, height;
    std::function<void(HDC dest, HDC src)> paint;
  };
  // The paint functions capture image and color by reference, which holds because they run inside
  // this test. The last entry first tiles a 20x16 canvas, then cuts a 9x7 part out of it at 4,6,
  // so it needs a second surface and a window for the canvas as well as one for the part.
  const Case cases[] = {
      {{"--placement", "PaintBGCenter", "--area", "17x13", "--view", "3,2"}, 14, 11,
       [&](HDC dest, HDC src) {
         kvrn::test::Window window(0, 0, 17, 13);
         RECT view{3, 2, 17, 13}, rect{0, 0, 14, 11};
         PaintBGCenter(window.get(), nullptr, dest, src, &view, &rect, &image, color);
       }},
      {{"--placement", "rbtile", "--area", "17x13"}, 17, 13,
       [&](HDC dest, HDC src) {
         kvrn::test::Window window(0, 0, 17, 13);
         RECT view{0, 0, 17, 13}, rect{0, 0, 17, 13};
         PaintBGRBTile(window.get(), nullptr, dest, src, &view, &rect, &image);
       }},
      {{"--placement", "PaintBGCenter_NoEveryWindow", "--area", "30x25", "--view", "2,3"}, 30, 25,
       [&](HDC dest, HDC src) {
         RECT canvas{2, 3, 30, 25};
         PaintBGCenter_NoEveryWindow(dest, src, &canvas, &image, color);
       }},
      {{"--placement", "PaintBGNoEveryWindow", "--area", "20x16", "--part", "9x7", "--view",
        "4,6"}, 9, 7,
       [&](HDC dest, HDC src) {
         kvrn::test::Window canvas_window(0, 0, 20, 16);
         kvrn::test::Surface canvas(20, 16);
         RECT canvas_rect{0, 0, 20, 16};
         PaintBGCTile_NoEveryWindow(canvas.dc(), src, &canvas_rect, &image, color);
         kvrn::test::Window part(4, 6, 9, 7, canvas_window.get());
         RECT edge{0, 0, 0, 0}, rect{0, 0, 9, 7};
         PaintBGNoEveryWindow(canvas_window.get(), part.get(), dest, canvas.dc(), &edge, &rect,
                              &image);
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"background", "tile.png", "out.png", "--color", "112233"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.options[1]);
    expect_success(kvrn(arguments));
    kvrn::test::Surface source(5, 4), dest(c.width, c.height);
    load(source, to_buffer(tile));
    // Pixels the placement does not cover are expected in the background colour, and PaintBGRBTile
    // is given no colour of its own, so the fill has to come before the paint.
    dest.fill(fill.value);
    c.paint(dest.dc(), source.dc());
    expect_same_picture(from_buffer(contents(dest), c.width, c.height, false), output("out.png"));
  }
}

TEST_F(Cli, HelpAndVersion) {
  Run version = kvrn({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_NE(version.out.find("353"), std::string::npos) << version.out;

  struct Help {
    const char* command;
    std::vector<const char*> words;
  };
  const Help helps[] = {
      {"fill", {"--level", "--color", "--rect", "--mmx", "alpha"}},
      {"mask", {"--level", "--marked", "--unmarked", "--mmx", "red"}},
      {"fade", {"--color", "--frames", "--mode", "--step"}},
      {"blur", {"--self", "--dc"}},
      {"stretch", {"--size", "--variant", "alpha"}},
      {"background", {"--placement", "--area", "--view", "--color", "--part", "PaintBGCTile"}},
      {"gallery", {"DIR", "index.html"}},
  };
  for (const Help& help : helps) {
    SCOPED_TRACE(help.command);
    Run run = kvrn({help.command, "--help"});
    EXPECT_EQ(run.exit_code, 0);
    for (const char* word : help.words) EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
  Run top = kvrn({"--help"});
  EXPECT_EQ(top.exit_code, 0);
  // The table serves a second time: the top-level help must name each subcommand that has a row
  // above.
  for (const Help& help : helps) EXPECT_NE(top.out.find(help.command), std::string::npos);
}

// Bad input: the message, the status, and nothing written (no output, no
// temporary file), whatever the mistake.
TEST_F(Cli, BadInputGivesOneLineAndStatusAndWritesNothing) {
  Png good = random_png(4, 3, 71);
  kvrn::test::write_png(path("in.png"), good);
  kvrn::test::write_png(path("small.png"), random_png(2, 2, 72));
  std::ofstream(path("text.png")) << "not a picture\n";
  std::string bytes;
  {
    std::ifstream file(path("in.png"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), {});
  }
  // The 20 bytes cut off are the 12-byte IEND chunk and the 8 before it, so the file has a valid
  // start but no proper end.
  std::ofstream(path("truncated.png"), std::ios::binary) << bytes.substr(0, bytes.size() - 20);
  std::string damaged = bytes;
  // XOR with a non-zero value changes the byte whatever it held; a fixed value could happen to
  // equal it.
  damaged[damaged.size() - 20] ^= 0x5A;  // inside the image data: its checksum no longer holds
  std::ofstream(path("damaged.png"), std::ios::binary) << damaged;
  Png huge{9000, 1, std::vector<uint8_t>(9000 * 4, 255), false};
  kvrn::test::write_png(path("huge.png"), huge);
  // Two other names for in.png follow. Comparing paths as text would miss both, and resolving
  // symbolic links would still miss the hard link, so the tool has to tell files apart by
  // identity.
  fs::create_hard_link(path("in.png"), path("link.png"));
  fs::create_symlink("in.png", path("symlink.png"));
  std::vector<std::string> before = files();

  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string message;
  };
  // Status 1 stands for files that cannot be read, written or used together, status 2 for
  // arguments that are wrong. The blur weights 1.5 and nan are refused here although BokashiBitmap
  // itself accepts them. The message is looked for as a part of the line, so a row may give just
  // its telling words.
  const Case cases[] = {
      {{"fill", "missing.png", "out.png", "--level", "5", "--color", "000000"}, 1,
       "cannot read 'missing.png': No such file"},
      {{"fill", "text.png", "out.png", "--level", "5", "--color", "000000"}, 1,
       "'text.png' is not a PNG file"},
      {{"blur", "truncated.png", "out.png", "--self", "0.5"}, 1,
       "'truncated.png' is a damaged or truncated PNG file"},
      {{"blur", "damaged.png", "out.png", "--self", "0.5"}, 1,
       "'damaged.png' is a damaged or truncated PNG file"},
      {{"blur", "huge.png", "out.png", "--self", "0.5"}, 1,
       "'huge.png' is 9000x1 pixels, larger than the limit of 8192x8192"},
      {{"mask", "in.png", "small.png", "out.png", "--level", "5", "--marked", "FF0000"}, 1,
       "the mask 'small.png' is 2x2 pixels but the picture 'in.png' is 4x3"},
      {{"fill", "in.png", "nofolder/out.png", "--level", "5", "--color", "000000"}, 1,
       "cannot write 'nofolder/out.png': No such file or directory"},
      {{"fill", "in.png", "out.png", "--level", "101", "--color", "000000"}, 2,
       "--level: '101' is not a level"},
      {{"fill", "in.png", "out.png", "--level", "-1", "--color", "000000"}, 2,
       "--level: '-1' is not a level"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "12345G"}, 2,
       "--color: '12345G' is not a colour; write RRGGBB"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "#FFF"}, 2,
       "--color: '#FFF' is not a colour"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "000000", "--rect", "1,1,2"}, 2,
       "--rect: '1,1,2' is not a rectangle"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "000000", "--rect", "3,0,2,1"}, 2,
       "--rect: '3,0,2,1' does not lie inside the 4x3 picture"},
      {{"fill", "in.png", "out.png", "--color", "000000"}, 2, "--level is required"},
      {{"fill", "in.png", "out.png", "--level", "5", "--color", "000000", "--bogus"}, 2,
       "--bogus"},
      {{"stretch", "in.png", "out.png", "--size", "10by10"}, 2, "--size: '10by10' is not a size"},
      {{"stretch", "in.png", "out.png", "--size", "0x10"}, 2, "--size: '0x10' is not a size"},
      {{"stretch", "in.png", "out.png", "--size", "9000x10"}, 2, "--size: '9000x10' is not a size"},
      {{"stretch", "in.png", "out.png", "--size", "8x8", "--variant", "3"}, 2,
       "--variant: '3' is not a variant"},
      {{"blur", "in.png", "out.png", "--self", "1.5"}, 2, "--self: '1.5' is not a weight"},
      {{"blur", "in.png", "out.png", "--self", "nan"}, 2, "--self: 'nan' is not a weight"},
      {{"fade", "in.png", "frames", "--color", "000000", "--frames", "0"}, 2,
       "--frames: '0' is not a count"},
      {{"fade", "in.png", "frames", "--color", "000000", "--frames", "2", "--mode", "sideways"}, 2,
       "--mode: 'sideways' is not a mode"},
      {{"background", "in.png", "out.png", "--placement", "PaintBGNowhere", "--area", "8x8"}, 2,
       "--placement: 'PaintBGNowhere' is not a placement; the placements are PaintBGLeftTop, "},
      {{"background", "in.png", "out.png", "--placement", "CTile", "--area", "8x8", "--view",
        "8,0"}, 2, "--view: 8,0 does not lie inside the 8x8 area"},
      {{"fill", "in.png", "in.png", "--level", "5", "--color", "000000"}, 2,
       "the output 'in.png' is the input 'in.png'"},
      {{"blur", "in.png", "./link.png", "--self", "0.5"}, 2, "is the input"},
      {{"blur", "symlink.png", "in.png", "--self", "0.5"}, 2, "is the input"},
      {{"mask", "small.png", "in.png", "out.png", "--level", "5", "--marked", "FF0000"}, 1,
       "the mask"},
      {{}, 2, "A subcommand is required"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    Run run = kvrn(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("kvrn: error: "), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Together with the prefix check this holds the error to a single line, with no usage text
    // after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(files(), before);
    // The listing holds names only, so the input's bytes are compared as well; the rows that name
    // in.png or a link to it as the output could overwrite it. An ASSERT, since later rows need
    // this file intact.
    ASSERT_EQ(bytes, std::string(std::istreambuf_iterator<char>(
                         std::ifstream(path("in.png"), std::ios::binary).rdbuf()), {}));
  }
}

// A failing command leaves an existing output as it was.
TEST_F(Cli, ExistingOutputSurvivesAFailure) {
  std::ofstream(path("text.png")) << "not a picture\n";
  std::ofstream(path("out.png")) << "kept\n";
  // The input fails while being read, with out.png already there: opening the output for writing
  // before that would have emptied it.
  EXPECT_EQ(kvrn({"blur", "text.png", "out.png", "--self", "0.5"}).exit_code, 1);
  std::ifstream kept(path("out.png"));
  std::string text((std::istreambuf_iterator<char>(kept)), {});
  EXPECT_EQ(text, "kept\n");
}

// Grey, grey with alpha and palette files are read as 8-bit colour: a
// level-100 fill, which changes nothing, writes them back as RGB(A).
TEST_F(Cli, ReadsGreyAndPaletteFiles) {
  const uint8_t grey[] = {0, 85, 170, 255, 30, 200};
  // Pairs of grey and alpha. The pair 255, 0 is bright but fully transparent, so a reader that
  // multiplied by alpha would lose the 255.
  const uint8_t grey_alpha[] = {0, 10, 85, 128, 170, 255, 255, 0, 30, 1, 200, 99};
  const uint8_t palette[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};  // RGB entries
  // Entry numbers, one byte a pixel: the first pixel, 2, takes palette bytes 6 to 8, which is
  // blue.
  const uint8_t indices[] = {2, 1, 0, 0, 1, 2};
  struct Layout {
    const char* name;
    png_uint_32 format;
    const void* pixels;
    const void* colormap;
  };
  const Layout layouts[] = {
      {"grey", PNG_FORMAT_GRAY, grey, nullptr},
      {"grey-alpha", PNG_FORMAT_GA, grey_alpha, nullptr},
      {"palette", PNG_FORMAT_RGB_COLORMAP, indices, palette},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    // png_image must start zeroed, with version set, before libpng's simplified interface accepts
    // it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = layout.format;
    image.colormap_entries = layout.colormap ? 3 : 0;
    // The first 0 turns off conversion to 8 bit, as the samples are 8-bit already; the second lets
    // libpng take tightly packed rows of three pixels.
    ASSERT_TRUE(png_image_write_to_file(&image, path("in.png").c_str(), 0, layout.pixels, 0,
                                        layout.colormap));
    expect_success(kvrn({"fill", "in.png", "out.png", "--level", "100", "--color", "000000"}));
    // Only the grey with alpha layout keeps an alpha channel; the others must come back without
    // one, though their fourth byte is set to 255 here.
    Png expected{3, 2, std::vector<uint8_t>(24), layout.format == PNG_FORMAT_GA};
    for (int i = 0; i < 6; ++i) {
      uint8_t* p = &expected.rgba[i * 4];
      if (layout.colormap) {
        std::copy_n(palette + indices[i] * 3, 3, p);
        p[3] = 255;
      } else if (layout.format == PNG_FORMAT_GA) {
        p[0] = p[1] = p[2] = grey_alpha[i * 2];
        p[3] = grey_alpha[i * 2 + 1];
      } else {
        p[0] = p[1] = p[2] = grey[i];
        p[3] = 255;
      }
    }
    expect_same_picture(expected, output("out.png"));
  }
}

}  // namespace
