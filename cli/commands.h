// SPDX-License-Identifier: MIT
// kvrn's subcommands, one per family of the library's effects, and the
// command line that runs them.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kvrn::cli {

void add_fill_command(CLI::App& app);
void add_mask_command(CLI::App& app);
void add_fade_command(CLI::App& app);
void add_blur_command(CLI::App& app);
void add_stretch_command(CLI::App& app);
void add_background_command(CLI::App& app);
void add_gallery_command(CLI::App& app);

// Parses and runs one command line (the arguments after the program's
// name), reporting any error as one line on stderr; returns the exit status.
int run_command_line(const std::vector<std::string>& arguments);

}  // namespace kvrn::cli
