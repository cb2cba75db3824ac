// SPDX-License-Identifier: MIT
// The command-line tool's PNG reading over random bytes: every input either
// gives a picture whose size agrees with its pixels and the tool's limit, or
// a Failure with a message; nothing else (no crash, leak or other exception).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "cli/errors.h"
#include "cli/png_io.h"
#include "fuzz/support.h"

namespace {

using kvrn::fuzz::check;

// The reader takes a path: each input is written to one in-memory file.
int memory_file() {
  static const int fd = memfd_create("png_fuzzer", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const int fd = memory_file();
  check(fd >= 0, "memfd_create");
  check(ftruncate(fd, 0) == 0 && pwrite(fd, bytes, size, 0) == static_cast<ssize_t>(size),
        "writing the input");
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  try {
    const kvrn::cli::Image image = kvrn::cli::read_png(path);
    check(image.width > 0 && image.height > 0, "a picture without pixels");
    check(image.width <= kvrn::cli::kMaxSide && image.height <= kvrn::cli::kMaxSide,
          "a picture over the size limit");
    check(image.pixels.size() == static_cast<size_t>(image.width) * image.height,
          "a picture whose pixels disagree with its size");
  } catch (const kvrn::cli::Failure& failure) {
    check(failure.what()[0] != '\0', "a failure without a message");
  }
  return 0;
}
