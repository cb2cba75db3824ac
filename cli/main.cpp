#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
  return kvrn::cli::run_command_line(std::vector<std::string>(argv + 1, argv + argc));
}
