// SPDX-License-Identifier: MIT
// kvrn_diagrams: draws a diagram of every background placement into a folder
// (docs/diagrams in the source tree), or, with --check, draws them afresh
// into a temporary folder and compares them with a folder of committed ones,
// so that the pictures in the reference stay true to what the library does.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "cli/errors.h"
#include "cli/png_io.h"
#include "tools/diagrams/scenes.h"

namespace {

namespace fs = std::filesystem;
using kvrn::cli::Image;

void write_all(const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& scene : kvrn::diagrams::scenes()) {
    kvrn::cli::write_png(folder / (scene.name + ".png"), scene.draw(), false);
  }
}

// Where two pictures first differ in colour, or why they cannot be compared.
std::optional<std::string> difference(const Image& drawn, const Image& kept) {
  if (drawn.width != kept.width || drawn.height != kept.height) {
    return "size " + std::to_string(drawn.width) + "x" + std::to_string(drawn.height) +
           ", committed " + std::to_string(kept.width) + "x" + std::to_string(kept.height);
  }
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      for (int k = 0; k < 3; ++k) {
        if (drawn.at(x, y).bytes[k] != kept.at(x, y).bytes[k]) {
          return "first difference at pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                 ") from the top left";
        }
      }
    }
  }
  return std::nullopt;
}

// Draws every diagram into a fresh temporary folder, reads each back and
// compares it with the committed file of the same name. The folder is kept
// for a look when a diagram differs.
int check_all(const fs::path& committed) {
  const fs::path fresh = fs::temp_directory_path() / ("kvrn-diagrams-" + std::to_string(getpid()));
  fs::remove_all(fresh);
  write_all(fresh);
  int stale = 0;
  for (const auto& scene : kvrn::diagrams::scenes()) {
    const std::string file = scene.name + ".png";
    std::optional<std::string> why;
    try {
      why = difference(kvrn::cli::read_png(fresh / file), kvrn::cli::read_png(committed / file));
    } catch (const kvrn::cli::Failure& failure) {
      why = failure.what();
    }
    if (why) {
      ++stale;
      std::cerr << "kvrn_diagrams: " << (committed / file).string() << " is not what the library "
                << "draws now: " << *why << "\n";
    }
  }
  if (stale) {
    std::cerr << "kvrn_diagrams: the fresh diagrams are in " << fresh.string()
              << "; run kvrn_diagrams " << committed.string() << " to update them\n";
    return 1;
  }
  fs::remove_all(fresh);
  std::cout << "kvrn_diagrams: all diagrams in " << committed.string() << " are current\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Draws a diagram of each background placement with the library itself");
  std::string folder;
  bool check = false;
  app.add_option("DIR", folder, "the folder of diagrams, <Export>.png each")->required();
  app.add_flag("--check", check,
               "draw the diagrams into a temporary folder and compare them with those in DIR");
  CLI11_PARSE(app, argc, argv);
  try {
    if (check) return check_all(folder);
    write_all(folder);
    std::cout << "kvrn_diagrams: wrote " << kvrn::diagrams::scenes().size() << " diagrams to "
              << folder << "\n";
  } catch (const std::exception& error) {
    std::cerr << "kvrn_diagrams: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
