#include "cli/png_io.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/errors.h"

namespace kvrn::cli {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) {
  std::string text(1, '\'');
  text.append(path.string()).push_back('\'');
  return text;
}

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

struct File {
  std::FILE* handle = nullptr;
  ~File() {
    if (handle) std::fclose(handle);
  }
};

struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool read_header(png_structp png, png_infop info, std::FILE* file, PngErrors* errors) {
  if (setjmp(errors->jump)) return false;
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  // The size limit is ours (kMaxSide), checked with a message of our own.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);
  return true;
}

// Sets the transforms to 8-bit blue, green, red, alpha-or-0xFF, the byte
// order of PXDATA, and reads every row into `rows`.
bool read_rows(png_structp png, png_infop info, png_bytepp rows, PngErrors* errors) {
  if (setjmp(errors->jump)) return false;
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != png_get_image_width(png, info) * 4) {
    png_error(png, "unexpected pixel layout");
  }
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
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

// A temporary file beside the output, removed unless committed by rename.
class TemporaryFile {
 public:
  explicit TemporaryFile(const fs::path& target) : target_(target) {
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string name = folder.string();
    name += "/.";
    name += target.filename().string();
    name += ".XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0) fail(std::strerror(errno));
    path_ = name;
    // mkstemp makes the file private; give it the mode a new file would get.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_.handle = ::fdopen(fd, "wb");
    if (!file_.handle) {
      ::close(fd);
      fail(std::strerror(errno));
    }
  }
  ~TemporaryFile() {
    if (file_.handle) {
      std::fclose(file_.handle);
      file_.handle = nullptr;
    }
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  std::FILE* handle() const { return file_.handle; }

  void commit() {
    std::FILE* handle = file_.handle;
    file_.handle = nullptr;
    bool flushed = std::fflush(handle) == 0 && ::fsync(::fileno(handle)) == 0;
    int error = errno;
    if (std::fclose(handle) != 0 && flushed) {
      flushed = false;
      error = errno;
    }
    if (!flushed) fail(std::strerror(error));
    if (std::rename(path_.c_str(), target_.c_str()) != 0) fail(std::strerror(errno));
    path_.clear();
  }

  [[noreturn]] void fail(const std::string& reason) const {
    operation_error("cannot write " + quoted(target_) + ": " + reason);
  }

 private:
  fs::path target_;
  std::string path_;
  File file_;
};

}  // namespace

Image read_png(const fs::path& path) {
  File file{std::fopen(path.c_str(), "rb")};
  if (!file.handle) operation_error("cannot read " + quoted(path) + ": " + std::strerror(errno));
  struct stat status {};
  if (::fstat(::fileno(file.handle), &status) == 0 && S_ISDIR(status.st_mode)) {
    operation_error("cannot read " + quoted(path) + ": it is a folder");
  }
  png_byte signature[8];
  size_t got = std::fread(signature, 1, sizeof signature, file.handle);
  if (got != sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    if (std::ferror(file.handle)) {
      operation_error("cannot read " + quoted(path) + ": " + std::strerror(errno));
    }
    operation_error(quoted(path) + " is not a PNG file");
  }

  PngErrors errors{};
  ReadStruct reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  if (!reader.info) operation_error("cannot read " + quoted(path) + ": out of memory");
  auto corrupt = [&] {
    operation_error(quoted(path) + " is a damaged or truncated PNG file (" + errors.message + ")");
  };
  if (!read_header(reader.png, reader.info, file.handle, &errors)) corrupt();

  png_uint_32 width = png_get_image_width(reader.png, reader.info);
  png_uint_32 height = png_get_image_height(reader.png, reader.info);
  if (width > kMaxSide || height > kMaxSide) {
    operation_error(quoted(path) + " is " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels, larger than the limit of " + std::to_string(kMaxSide) + "x" +
                    std::to_string(kMaxSide));
  }
  Image image(static_cast<int>(width), static_cast<int>(height));
  image.alpha = (png_get_color_type(reader.png, reader.info) & PNG_COLOR_MASK_ALPHA) != 0 ||
                png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
  // The file's rows run top-down, the image's memory rows bottom-up.
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(&image.at(0, static_cast<int>(y)));
  }
  if (!read_rows(reader.png, reader.info, rows.data(), &errors)) corrupt();
  return image;
}

void write_png(const fs::path& path, const Image& image, bool with_alpha) {
  TemporaryFile file(path);
  PngErrors errors{};
  WriteStruct writer;
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, on_png_error, on_png_warning);
  if (writer.png) writer.info = png_create_info_struct(writer.png);
  if (!writer.info) file.fail("out of memory");
  std::vector<png_bytep> rows(image.height);
  for (int y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(reinterpret_cast<const png_byte*>(&image.at(0, y)));
  }
  if (!write_rows(writer.png, writer.info, file.handle(), image.width, image.height, with_alpha,
                  rows.data(), &errors)) {
    bool system = std::ferror(file.handle()) && errors.system_error != 0;
    file.fail(system ? std::strerror(errors.system_error) : errors.message);
  }
  file.commit();
}

void refuse_overwriting_inputs(const fs::path& output, const std::vector<fs::path>& inputs) {
  struct stat out {};
  if (::stat(output.c_str(), &out) != 0) return;  // a file that does not exist is no input
  for (const fs::path& input : inputs) {
    struct stat in {};
    if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      usage_error("the output " + quoted(output) + " is the input " + quoted(input) +
                  "; choose another output file");
    }
  }
}

}  // namespace kvrn::cli
