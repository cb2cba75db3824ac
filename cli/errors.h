// SPDX-License-Identifier: MIT
// How kvrn fails: every error is one line on stderr and an exit status that
// tells a mistake in the command line from an operation that did not work.
#pragma once

#include <stdexcept>
#include <string>

namespace kvrn::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // an input cannot be read or used, an output cannot be written
constexpr int kExitUsage = 2;   // the command line is malformed or does not fit its input

class Failure : public std::runtime_error {
 public:
  Failure(int exit_code, const std::string& message)
      : std::runtime_error(message), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

[[noreturn]] inline void usage_error(const std::string& message) {
  throw Failure(kExitUsage, message);
}
[[noreturn]] inline void operation_error(const std::string& message) {
  throw Failure(kExitFailed, message);
}

}  // namespace kvrn::cli
