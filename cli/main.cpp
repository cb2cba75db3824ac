// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/leftovers.h"

// Installs the stop-signal handlers first, then runs the arguments without the program name.
int main(int argc, char** argv) {
  kvrn::cli::remove_leftovers_on_signals();
  return kvrn::cli::run_command_line(std::vector<std::string>(argv + 1, argv + argc));
}
