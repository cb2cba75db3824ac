// SPDX-License-Identifier: MIT
// Preloaded into kvrn by the tests (LD_PRELOAD), this counts the bytes that
// zlib's inflate writes, which is what reading a file costs however fast the
// machine is: it stands in front of zlib's own inflate, which libpng calls,
// and writes the total into the file named by KVRN_TEST_INFLATED when the
// process exits.
#include <dlfcn.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

unsigned long long inflated = 0;

using Inflate = int (*)(z_streamp, int);

Inflate zlib_inflate() {
  static const auto real = reinterpret_cast<Inflate>(dlsym(RTLD_NEXT, "inflate"));
  return real;
}

__attribute__((destructor)) void report() {
  const char* name = std::getenv("KVRN_TEST_INFLATED");
  if (!name) return;
  if (std::FILE* file = std::fopen(name, "w")) {
    std::fprintf(file, "%llu\n", inflated);
    std::fclose(file);
  }
}

}  // namespace

extern "C" int inflate(z_streamp stream, int flush) {
  const uInt room = stream->avail_out;
  const int result = zlib_inflate()(stream, flush);
  inflated += room - stream->avail_out;
  return result;
}
