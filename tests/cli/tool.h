// SPDX-License-Identifier: MIT
// Running kvrn as a user does, and PNG files made and read with libpng's
// own simplified interface, independent of the tool's reader and writer.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kvrn::test {

struct ToolRun {
  int exit_code = -1;  // -1 when the tool did not exit normally
  int signal = 0;      // the signal that ended it, if one did
  std::string out, err;
  long peak_kib = 0;   // peak resident size
  double seconds = 0;  // wall time
};

// A user the tool can be run as, by a test running as root.
struct Account {
  uid_t uid;
  gid_t gid;
};

struct ToolLimits {
  long file_size = 0;     // above 0: every write past this many bytes of a file fails (EFBIG)
  long address_space = 0; // above 0: the tool's virtual memory, a guard for the machine
  // Run as this user, with no supplementary groups (the tests must run as
  // root), from a copy of the tool and its library that any user may run.
  std::optional<Account> account = std::nullopt;
};

// The tool started in `folder` with `arguments`, standard input from
// /dev/null and standard output and error captured; finish() waits for it.
class ToolProcess {
 public:
  ToolProcess(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
              const ToolLimits& limits = {});
  ToolRun finish();
  pid_t pid() const { return pid_; }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  double start_ = 0;
};

// A shell assignment to put before $KVRN that preloads a library into the
// tool: "LD_PRELOAD=", or under an emulator the one that sets the emulated
// program's environment alone (KVRN_PRELOAD), so that the host's shell and
// emulator do not try to load a library of the target.
#ifndef KVRN_PRELOAD
#define KVRN_PRELOAD "LD_PRELOAD="
#endif

inline ToolRun run_tool(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder, const ToolLimits& limits = {}) {
  return ToolProcess(arguments, folder, limits).finish();
}
// Runs a /bin/sh command line in `folder`, with the words that start the
// tool in $KVRN (unquoted in the command line: under an emulator, they are
// the emulator's and then the tool's path).
ToolRun run_shell(const std::string& command, const std::filesystem::path& folder,
                  const ToolLimits& limits = {});

// An 8-bit RGBA picture, rows top-down as in the file.
struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool has_alpha = true;  // whether the file has an alpha channel
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};
void write_png(const std::filesystem::path& path, const Png& png);  // RGBA, or RGB without alpha
Png read_png(const std::filesystem::path& path);                     // as RGBA; throws on failure

}  // namespace kvrn::test
