// SPDX-License-Identifier: MIT
// Preloaded into kvrn by the tests (LD_PRELOAD), this makes the events that
// a race or a fault would bring, at the moment they do harm, from variables
// of the environment:
// - KVRN_TEST_RENAME=N: just before the process's Nth rename, make the
//   folder KVRN_TEST_RENAME_MKDIR, or raise the signal KVRN_TEST_RENAME_SIGNAL;
// - KVRN_TEST_SWAP_FOLDERS=PATH: a hidden folder, once made, is replaced by a
//   symbolic link to PATH, as another process could do by its name;
// - KVRN_TEST_FCHMOD_ERRNO=E: fchmod fails with errno E.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

long number(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::atol(value) : 0;
}

void before_rename() {
  static long renames = 0;
  if (++renames != number("KVRN_TEST_RENAME")) return;
  if (const char* folder = std::getenv("KVRN_TEST_RENAME_MKDIR")) mkdir(folder, 0755);
  if (long signal = number("KVRN_TEST_RENAME_SIGNAL")) raise(static_cast<int>(signal));
}

void after_mkdir(int folder, const char* path) {
  const char* target = std::getenv("KVRN_TEST_SWAP_FOLDERS");
  const char* slash = std::strrchr(path, '/');
  if (!target || (slash ? slash[1] : path[0]) != '.') return;
  unlinkat(folder, path, AT_REMOVEDIR);
  symlinkat(target, folder, path);
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  before_rename();
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  before_rename();
  return next<int (*)(int, const char*, int, const char*)>("renameat")(from_folder, from,
                                                                      to_folder, to);
}

extern "C" int mkdirat(int folder, const char* path, mode_t mode) {
  int result = next<int (*)(int, const char*, mode_t)>("mkdirat")(folder, path, mode);
  if (result == 0) after_mkdir(folder, path);
  return result;
}

extern "C" char* mkdtemp(char* name) {
  char* result = next<char* (*)(char*)>("mkdtemp")(name);
  if (result) after_mkdir(AT_FDCWD, result);
  return result;
}

extern "C" int fchmod(int fd, mode_t mode) {
  if (long error = number("KVRN_TEST_FCHMOD_ERRNO")) {
    errno = static_cast<int>(error);
    return -1;
  }
  return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}
