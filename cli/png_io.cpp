// SPDX-License-Identifier: MIT
#include "cli/png_io.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/errors.h"
#include "cli/files.h"

namespace kvrn::cli {
namespace {

// libpng reports errors through a callback that must not return. It jumps
// back to the setjmp in one of the small stage functions below, which hold no
// C++ objects, so no destructor is skipped; the C++ code around them owns
// every resource.
struct PngErrors {
  std::jmp_buf jump;
  char message[256];
  int system_error;  // errno when the error was raised: the cause of a failed write
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
  errors->system_error = errno;
  std::snprintf(errors->message, sizeof errors->message, "%s", message);
  std::longjmp(errors->jump, 1);
}
void on_png_warning(png_structp, png_const_charp) {}  // warnings change nothing we write

struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// How much image data libpng reads ahead of what it inflates, and how much
// of the file it may read between the picture's last row and the end of the
// image data. libpng finishes the image data by inflating all that is left
// of it, to check that it ends there; a real file has only the stream's last
// bytes and checksum left, but a few megabytes of compressed zeros would
// inflate to gigabytes. So at most 16 KiB of compressed data, which deflate
// lets inflate to at most 1032 times as much (16.1 MiB), is decoded after
// the last row before the file is refused.
constexpr size_t kReadAhead = 8 << 10;
constexpr size_t kMaxReadAfterRows = 8 << 10;

// The file's bytes for libpng: first those read ahead (the signature and the
// start of the header), then the rest of the file.
struct Source {
  std::FILE* file;
  const png_byte* ahead;
  size_t ahead_left;
  int read_error;  // errno of a failed read
  bool reading_rows;  // while libpng decodes the rows and finishes their image data
  png_uint_32 height;
  size_t read_after_rows;
};

// Whether libpng has decoded every row, of the last pass for an interlaced
// file (it then counts pass 7).
bool all_rows_decoded(png_structp png, png_uint_32 height) {
  return png_get_current_pass_number(png) >= 7 || png_get_current_row_number(png) >= height;
}

void read_source(png_structp png, png_bytep data, size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (source->reading_rows && all_rows_decoded(png, source->height)) {
    source->read_after_rows += length;
    if (source->read_after_rows > kMaxReadAfterRows) {
      png_error(png, "the image data goes on after the last row");
    }
  }
  size_t taken = std::min(length, source->ahead_left);
  std::memcpy(data, source->ahead, taken);
  source->ahead += taken;
  source->ahead_left -= taken;
  if (taken < length && std::fread(data + taken, 1, length - taken, source->file) != length - taken) {
    if (std::ferror(source->file)) {
      source->read_error = errno;
      png_error(png, "read error");
    }
    png_error(png, "the file ends early");
  }
}

bool read_header(png_structp png, png_infop info, Source* source, PngErrors* errors) {
  if (setjmp(errors->jump)) return false;
  png_set_read_fn(png, source, read_source);
  // Only the pixels are used: every chunk that does not shape them (text,
  // colour profiles, unknown chunks) is read past, never stored or
  // decompressed; libpng still handles IHDR, PLTE, tRNS, IDAT and IEND.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // Limits as a second line behind the skipping: the size, how many
  // ancillary chunks are kept. A chunk may have any legal length (up to
  // 2^31 - 1 bytes): one that is skipped is only read past and checked, and
  // image data is inflated only into the rows (see kMaxReadAfterRows), so
  // libpng's default cap on a chunk's length (8 MB), there for chunks it
  // stores, would only refuse real files with large metadata. Problems
  // libpng calls benign (data after the image, say) are errors here, not
  // warnings that let the work go on.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_cache_max(png, 64);
  png_set_chunk_malloc_max(png, 0);
  png_set_benign_errors(png, 0);
  png_set_compression_buffer_size(png, kReadAhead);
  png_read_info(png, info);
  return true;
}

// Sets the transforms to 8-bit blue, green, red, alpha-or-0xFF, the byte
// order of PXDATA, and reads the file's rows, in its order, into `rows`
// (an interlaced file's passes one after another, each row as short as its
// pass has it).
bool read_rows(png_structp png, png_infop info, png_bytepp rows, png_uint_32 count,
               PngErrors* errors) {
  if (setjmp(errors->jump)) return false;
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != png_get_image_width(png, info) * 4) {
    png_error(png, "unexpected pixel layout");
  }
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  source->height = png_get_image_height(png, info);
  source->reading_rows = true;
  png_read_rows(png, rows, nullptr, count);
  source->reading_rows = false;
  png_read_end(png, nullptr);
  return true;
}

// Adam7's seven passes, each a small picture of its own, as `each` sees
// them: the pass, its width and its height, passes without pixels left out.
template <typename Each>
void for_each_pass(png_uint_32 width, png_uint_32 height, Each each) {
  for (int pass = 0; pass < 7; ++pass) {
    png_uint_32 columns = PNG_PASS_COLS(width, pass), rows = PNG_PASS_ROWS(height, pass);
    if (columns != 0 && rows != 0) each(pass, columns, rows);
  }
}

// The picture an interlaced file's passes make, laid one after another in
// `passes`.
Image spread_passes(const Image::Pixels& passes, png_uint_32 width, png_uint_32 height) {
  Image image(static_cast<int>(width), static_cast<int>(height), Image::uninitialised);
  const PXDATA* next = passes.data();
  for_each_pass(width, height, [&](int pass, png_uint_32 columns, png_uint_32 rows) {
    for (png_uint_32 row = 0; row < rows; ++row) {
      int y = static_cast<int>(PNG_ROW_FROM_PASS_ROW(row, pass));
      for (png_uint_32 column = 0; column < columns; ++column) {
        image.at(static_cast<int>(PNG_COL_FROM_PASS_COL(column, pass)), y) = *next++;
      }
    }
  });
  return image;
}

struct WriteStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStruct() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

bool write_rows(png_structp png, png_infop info, std::FILE* file, png_uint_32 width,
                png_uint_32 height, bool with_alpha, png_bytepp rows, PngErrors* errors) {
  if (setjmp(errors->jump)) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8,
               with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  if (!with_alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the reserved byte
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

Image read_png(const std::string& name) {
  InputFile file(name);
  std::string shown = input_name(name);
  auto unreadable = [&](int error) {
    operation_error("cannot read " + shown + ": " + std::strerror(error));
  };
  // The signature and the header's chunk length, type, width and height.
  png_byte ahead[24];
  size_t got = std::fread(ahead, 1, sizeof ahead, file.get());
  if (got < 8 || png_sig_cmp(ahead, 0, 8) != 0) {
    if (std::ferror(file.get())) unreadable(errno);
    operation_error(shown + " is not a PNG file");
  }
  if (got == sizeof ahead && std::memcmp(ahead + 12, "IHDR", 4) == 0) {
    png_uint_32 width = png_get_uint_32(ahead + 16), height = png_get_uint_32(ahead + 20);
    if (width > kMaxSide || height > kMaxSide) {
      operation_error(shown + " is " + std::to_string(width) + "x" + std::to_string(height) +
                      " pixels, larger than the limit of " + std::to_string(kMaxSide) + "x" +
                      std::to_string(kMaxSide));
    }
  }

  PngErrors errors{};
  Source source{file.get(), ahead + 8, got - 8, 0, false, 0, 0};
  ReadStruct reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  if (!reader.info) operation_error("cannot read " + shown + ": out of memory");
  png_set_sig_bytes(reader.png, 8);
  auto corrupt = [&] {
    if (source.read_error != 0) unreadable(source.read_error);
    operation_error(shown + " is a damaged or truncated PNG file (" + errors.message + ")");
  };
  if (!read_header(reader.png, reader.info, &source, &errors)) corrupt();

  png_uint_32 width = png_get_image_width(reader.png, reader.info);
  png_uint_32 height = png_get_image_height(reader.png, reader.info);
  bool alpha = (png_get_color_type(reader.png, reader.info) & PNG_COLOR_MASK_ALPHA) != 0 ||
               png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
  // Memory is taken but not touched: the system commits its pages only as
  // decoded rows are written into them, so a file whose data runs out early
  // costs only what it did decode. The rows of a plain file go straight into
  // the picture, whose memory rows run bottom-up. An interlaced file's
  // passes fill the picture's rows sparsely, which would commit them long
  // before the data does; they are decoded one after another into rows of
  // their own instead and spread once all have come.
  bool interlaced = png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE;
  Image image;
  Image::Pixels passes;
  std::vector<png_bytep> rows;
  if (interlaced) {
    passes = Image::Pixels(static_cast<size_t>(width) * height);
    PXDATA* next = passes.data();
    for_each_pass(width, height, [&](int, png_uint_32 columns, png_uint_32 pass_rows) {
      for (png_uint_32 row = 0; row < pass_rows; ++row, next += columns) {
        rows.push_back(reinterpret_cast<png_bytep>(next));
      }
    });
  } else {
    image = Image(static_cast<int>(width), static_cast<int>(height), Image::uninitialised);
    for (png_uint_32 y = 0; y < height; ++y) {
      rows.push_back(reinterpret_cast<png_bytep>(&image.at(0, static_cast<int>(y))));
    }
  }
  if (!read_rows(reader.png, reader.info, rows.data(), static_cast<png_uint_32>(rows.size()),
                 &errors)) {
    corrupt();
  }
  if (interlaced) image = spread_passes(passes, width, height);
  image.alpha = alpha;
  return image;
}

void write_png(const std::string& name, const Image& image, bool with_alpha,
               const std::string& shown) {
  OutputFile file(name, shown);
  PngErrors errors{};
  WriteStruct writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  if (writer.png) writer.info = png_create_info_struct(writer.png);
  if (!writer.info) file.fail("out of memory");
  std::vector<png_bytep> rows(image.height);
  for (int y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(reinterpret_cast<const png_byte*>(&image.at(0, y)));
  }
  if (!write_rows(writer.png, writer.info, file.get(), image.width, image.height, with_alpha,
                  rows.data(), &errors)) {
    bool system = std::ferror(file.get()) && errors.system_error != 0;
    file.fail(system ? std::strerror(errors.system_error) : errors.message);
  }
  file.commit();
}

}  // namespace kvrn::cli
