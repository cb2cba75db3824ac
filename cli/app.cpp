// SPDX-License-Identifier: MIT
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KVRNimage/frame/version.h"
#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/png_io.h"

namespace kvrn::cli {
namespace {

// Edits (insertions, deletions, changes, swaps of neighbours) from a to b.
size_t edit_distance(std::string_view a, std::string_view b) {
  // d[i][j] is the number of edits that turn the first i characters of a into the first j of b.
  // The extra row and column stand for the empty prefix, so empty words need no special case.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      // The three choices are dropping a character of a, inserting one of b, and changing one into
      // the other, which is free when they match.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap of neighbours costs one edit instead of two changes: for "flil" and "fill", d[3][3]
      // becomes d[1][1] + 1 = 1. The tests on i and j keep the indexes minus 2 in range.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// "; did you mean 'X'?" for the nearest of `names` to `word`, if it is near
// enough to be what was meant.
std::string suggestion(const std::string& word, const std::vector<std::string>& names) {
  const std::string* nearest = nullptr;
  // Starts one above the largest distance accepted, as the comparison below is strict. A word of 4
  // characters allows 2 edits, one of 12 allows 4; on a tie the earlier name stays.
  size_t best = std::max<size_t>(2, word.size() / 3) + 1;
  for (const std::string& name : names) {
    size_t distance = edit_distance(word, name);
    if (distance < best) {
      best = distance;
      nearest = &name;
    }
  }
  return nearest ? "; did you mean '" + *nearest + "'?" : "";
}

// CLI11 returns the names without their dashes. They are put back so that the distance is taken
// between words in the form the user types.
std::vector<std::string> option_names(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The first word of the command line that names no subcommand or option,
// told as a user would want to hear it, or nothing when every word is
// known (the parser's own message then says what is wrong).
std::optional<std::string> unknown_word(CLI::App& app, const std::vector<std::string>& arguments) {
  // Until a subcommand is met, options are looked up in the tool itself; afterwards they are
  // looked up in that subcommand.
  CLI::App* command = nullptr;
  bool value_next = false;
  for (const std::string& word : arguments) {
    if (word == "--") break;
    // Passes over the value of the option before it, so that the 40 in "--level 40" is not
    // mistaken for a command.
    if (value_next) {
      value_next = false;
      continue;
    }
    CLI::App& scope = command ? *command : app;
    // A lone "-" has length 1 and so counts as a value, standing for standard input or output.
    bool is_option = word.size() > 1 && word[0] == '-' &&
                     !(word[1] >= '0' && word[1] <= '9');  // "-1" is a value
    if (is_option) {
      std::string name = word.substr(0, word.find('='));
      const CLI::Option* option = scope.get_option_no_throw(name);
      if (!option) {
        return "unknown option '" + name + "'" +
               (command ? " for '" + command->get_name() + "'" : std::string()) +
               suggestion(name, option_names(scope));
      }
      // The next word is a value only if the option needs one and none was attached: "--level 40"
      // skips a word, while "--level=40" and plain flags do not.
      value_next = name == word && option->get_items_expected_min() > 0;
    } else if (!command) {
      std::vector<std::string> names;
      // With an empty filter, get_subcommands lists every defined subcommand; without an argument
      // it would list only those already parsed.
      for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
      if (std::find(names.begin(), names.end(), word) == names.end()) {
        return "unknown command '" + word + "'" + suggestion(word, names);
      }
      // get_subcommand throws for an unknown name, so the search above has to come first. Later
      // plain words, such as file names, are not checked.
      command = app.get_subcommand(word);
    }
  }
  return std::nullopt;
}

// The help to read after a command-line error: the subcommand's own once
// one is named (the first word that is no option), else the tool's.
std::string help_to_read(CLI::App& app, const std::vector<std::string>& arguments) {
  for (const std::string& word : arguments) {
    if (word.starts_with('-')) continue;
    for (const CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == word) return "kvrn " + word + " --help";
    }
    // Only the first plain word counts. Without this break, a later file that happens to be called
    // "blur" would select that command's help.
    break;
  }
  return "kvrn --help";
}

// A version number as the project writes it: 353 is 3.53.
std::string dotted_version(int version) {
  return std::to_string(version / 100) + "." + std::to_string(version % 100);
}

}  // namespace

// Takes the words after the program name and returns the exit status. The commands do their work
// inside app.parse, so the handlers around it catch their failures as well as errors in the
// command line.
int run_command_line(const std::vector<std::string>& arguments) {
  CLI::App app{
      "kvrn: the KVRNimage library's effects on PNG files. Colours are written RRGGBB (red "
      "first), levels from 0 (all colour) to 100 (no change); positions count from the "
      "picture's top-left corner.",
      "kvrn"};
  app.set_version_flag("--version",
                       std::string("kvrn ") + KVRN_VERSION_STRING + "\nKVRNimage library " +
                           dotted_version(GetKVRNimage_version()),
                       "Print the tool's and the library's versions and exit");
  // Exactly one subcommand is required, so a bare "kvrn" ends as a usage error.
  app.require_subcommand(1);
  // The size limit in this text is built from kMaxSide and follows it; the options in the examples
  // are plain text and have to be kept in step by hand.
  app.footer(
      "Run 'kvrn COMMAND --help' for a command's options.\n"
      "\n"
      "Exit status:\n"
      "0 done; 1 an input cannot be read or used, or an output cannot be written; 2 the command "
      "line is malformed or does not fit its input.\n"
      "\n"
      "Files:\n"
      "'-' is standard input or output. Only PNG is read and written: an output name with a "
      "suffix must end in .png. A file is written under a temporary name beside it and renamed "
      "into place when complete, keeping its owner, permissions, ACL and user extended "
      "attributes; a symbolic link is written through to its target; a device or a FIFO is "
      "written directly. In a sticky folder that others may write, another user's link is not "
      "followed nor their file written. An output is never one of the inputs. Pictures of up to " + std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide) +
      " pixels are read.\n"
      "\n"
      "Examples:\n"
      "  kvrn fill photo.png dim.png --level 40 --color 000000\n"
      "      keeps 40% of each pixel's colour and lays black over the rest\n"
      "  kvrn blur photo.png - --self 0.2 > soft.png\n"
      "      writes the blurred picture to standard output\n"
      "  cat photo.png | kvrn stretch - small.png --size 160x120\n"
      "      reads the picture from standard input\n"
      "  kvrn fade photo.png frames --color FFFFFF --frames 10\n"
      "      writes frames/frame_001.png to frame_010.png, a fade to white\n"
      "  kvrn background tile.png bg.png --placement CTile --area 640x480\n"
      "      tiles a 640x480 window's background from its centre");
  // Commands must be added before parsing. Their order here is also the order in the help and
  // decides ties between suggestions.
  add_fill_command(app);
  add_mask_command(app);
  add_fade_command(app);
  add_blur_command(app);
  add_stretch_command(app);
  add_background_command(app);
  add_gallery_command(app);

  try {
    // CLI11 consumes the vector it parses, so it gets a copy; `arguments` stays whole for the
    // error messages below.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());  // CLI11's order
    app.parse(reversed);
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    // CLI11 reports requests for help or the version as exceptions with exit code 0; app.exit
    // prints their text and returns that code.
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    // The more specific message wins and the parser's own is the fallback. "kvrn blurr a.png
    // b.png" gives "unknown command 'blurr'; did you mean 'blur'?" and points to 'kvrn --help'.
    std::cerr << "kvrn: error: " << unknown_word(app, arguments).value_or(error.what())
              << " (see '" << help_to_read(app, arguments) << "')\n";
    return kExitUsage;
  } catch (const Failure& failure) {
    std::cerr << "kvrn: error: " << failure.what() << "\n";
    // A Failure carries its own exit status, so a command can report either kind of error listed
    // in the help.
    return failure.exit_code();
  } catch (const std::bad_alloc&) {
    std::cerr << "kvrn: error: out of memory\n";
    return kExitFailed;
  } catch (const std::exception& error) {
    // This general handler has to stay last, because ParseError and bad_alloc also derive from
    // std::exception and would be caught here first.
    std::cerr << "kvrn: error: " << error.what() << "\n";
    return kExitFailed;
  }
}

}  // namespace kvrn::cli
