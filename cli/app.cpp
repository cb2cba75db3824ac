#include <CLI/CLI.hpp>

#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/png_io.h"

namespace kvrn::cli {

int run_command_line(const std::vector<std::string>& arguments) {
  CLI::App app{
      "kvrn: the KVRNimage library's effects on PNG files. Colours are written RRGGBB (red "
      "first), levels from 0 (all colour) to 100 (no change); positions count from the "
      "picture's top-left corner.",
      "kvrn"};
  app.set_version_flag("--version", "KVRNimage " + std::to_string(GetKVRNimage_version()),
                       "Print the library's version and exit");
  app.require_subcommand(1);
  app.footer(
      "Run 'kvrn COMMAND --help' for a command's options.\n"
      "Pictures of up to " + std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide) +
      " pixels are read; outputs are written whole or not at all, and never over an input.\n"
      "Exit status: 0 done; 1 an input cannot be read or used, or an output cannot be "
      "written; 2 the command line is malformed or does not fit its input.");
  add_fill_command(app);
  add_mask_command(app);
  add_fade_command(app);
  add_blur_command(app);
  add_stretch_command(app);
  add_background_command(app);
  add_gallery_command(app);

  try {
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());  // CLI11's order
    app.parse(reversed);
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::cerr << "kvrn: error: " << error.what() << " (see 'kvrn --help')\n";
    return kExitUsage;
  } catch (const Failure& failure) {
    std::cerr << "kvrn: error: " << failure.what() << "\n";
    return failure.exit_code();
  } catch (const std::bad_alloc&) {
    std::cerr << "kvrn: error: out of memory\n";
    return kExitFailed;
  } catch (const std::exception& error) {
    std::cerr << "kvrn: error: " << error.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace kvrn::cli
