// SPDX-License-Identifier: MIT
// gallery: every effect on the built-in pictures, one PNG per result and a
// page, index.html, that shows each result beside its input with the command
// that made it. The commands are run through kvrn's own command line, so the
// page shows exactly what a user would type.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/files.h"
#include "cli/pictures.h"
#include "cli/png_io.h"

namespace kvrn::cli {
namespace {

namespace fs = std::filesystem;

// Builds a folder of sample results and a page that shows them. run_gallery writes the built-in
// pictures, runs the command of each exhibit in the order listed, and passes the list with the
// matching success flags to write_page. The names in an exhibit's inputs and outputs repeat those
// in its command by hand, and the page relies on them to find the files, so they must be changed
// together. All names are relative to the gallery folder, which InFolder makes the current folder
// while the commands and the page are done.
struct Exhibit {
  std::string title;
  std::vector<std::string> command;  // after "kvrn"
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
  // The placement's diagram, shown after the outputs when the folder has it
  // (tools/setup.sh copies docs/diagrams into the gallery).
  std::string diagram = {};
};

// Gives the names that the fade command writes, such as fade-in/frame_001.png, and must follow its
// numbering. The count may not pass 999: a fourth digit would make the padding length 3 - 4 wrap
// round to a huge unsigned value.
std::vector<std::string> frames(const std::string& folder, int count) {
  std::vector<std::string> names;
  for (int k = 1; k <= count; ++k) {
    std::string number = std::to_string(k);
    names.push_back(folder + "/frame_" + std::string(3 - number.size(), '0') + number + ".png");
  }
  return names;
}

// Lists 34 exhibits: 12 written out, 21 from the placement names and one with a view offset. An
// output name may serve one exhibit only, since a later command would replace the earlier result
// and the page's section anchors would clash.
std::vector<Exhibit> exhibits() {
  std::vector<Exhibit> list = {
      {"Colour fill, plain",
       {"fill", "picture.png", "fill.png", "--level", "40", "--color", "3366CC"},
       {"picture.png"},
       {"fill.png"}},
      {"Colour fill of a rectangle, MMX",
       {"fill", "picture.png", "fill-rect-mmx.png", "--level", "25", "--color", "FF8000",
        "--rect", "20,30,100,50", "--mmx"},
       {"picture.png"},
       {"fill-rect-mmx.png"}},
      {"Masked fill, marked pixels only",
       {"mask", "picture.png", "mask.png", "mask-marked.png", "--level", "30", "--marked",
        "FF0000"},
       {"picture.png", "mask.png"},
       {"mask-marked.png"}},
      {"Masked fill, both colours, MMX",
       {"mask", "picture.png", "mask.png", "mask-both-mmx.png", "--level", "30", "--marked",
        "FF0000", "--unmarked", "0000FF", "--mmx"},
       {"picture.png", "mask.png"},
       {"mask-both-mmx.png"}},
      {"Fade to black from the kept picture (FeedIn)",
       {"fade", "picture.png", "fade-in", "--color", "000000", "--frames", "5"},
       {"picture.png"},
       frames("fade-in", 5)},
      {"Fade to white in place (FeedOut, MMX)",
       {"fade", "picture.png", "fade-out", "--color", "FFFFFF", "--frames", "5", "--mode", "out",
        "--step", "70", "--mmx"},
       {"picture.png"},
       frames("fade-out", 5)},
      {"Blur of a pixel buffer",
       {"blur", "picture.png", "blur.png", "--self", "0"},
       {"picture.png"},
       {"blur.png"}},
      {"Blur through a device context",
       {"blur", "picture.png", "blur-dc.png", "--self", "0", "--dc"},
       {"picture.png"},
       {"blur-dc.png"}},
      {"Stretch, enlarged 2.5 times",
       {"stretch", "picture.png", "stretch-up.png", "--size", "400x300"},
       {"picture.png"},
       {"stretch-up.png"}},
      {"Stretch, reduced 2.5 times (softened first)",
       {"stretch", "picture.png", "stretch-down.png", "--size", "64x48"},
       {"picture.png"},
       {"stretch-down.png"}},
      {"Stretch, second variant, wider and lower",
       {"stretch", "picture.png", "stretch2-wide.png", "--size", "320x80", "--variant", "2"},
       {"picture.png"},
       {"stretch2-wide.png"}},
      {"Stretch, second variant, reduced (halftone stretch)",
       {"stretch", "picture.png", "stretch2-down.png", "--size", "64x48", "--variant", "2"},
       {"picture.png"},
       {"stretch2-down.png"}},
  };
  // Each name goes unchanged into the command, the output name and the diagram's name, so
  // PaintBGCenter gives bg-PaintBGCenter.png and looks for diagrams/PaintBGCenter.png.
  const char* placements[] = {
      "PaintBGLeftTop", "PaintBGCenter", "PaintBGLeftBottom", "PaintBGRightTop",
      "PaintBGRightBottom", "PaintBGLTTile", "PaintBGCTile", "PaintBGLBTile", "PaintBGRTTile",
      "PaintBGRBTile", "PaintBGLeftTop_NoEveryWindow", "PaintBGCenter_NoEveryWindow",
      "PaintBGLeftBottom_NoEveryWindow", "PaintBGRightTop_NoEveryWindow",
      "PaintBGRightBottom_NoEveryWindow", "PaintBGLTTile_NoEveryWindow",
      "PaintBGCTile_NoEveryWindow", "PaintBGLBTile_NoEveryWindow", "PaintBGRTTile_NoEveryWindow",
      "PaintBGRBTile_NoEveryWindow", "PaintBGNoEveryWindow"};
  for (const char* name : placements) {
    std::string out = std::string("bg-") + name + ".png";
    list.push_back({std::string("Background: ") + name,
                    {"background", "tile.png", out, "--placement", name, "--area", "200x150",
                     "--color", "336699"},
                    {"tile.png"},
                    {out},
                    std::string("diagrams/") + name + ".png"});
  }
  // Gives the placement in its short form, LTTile, and leaves out --color. The output name ends in
  // -view to keep it apart from the plain PaintBGLTTile result.
  list.push_back({"Background: PaintBGLTTile with a view offset",
                  {"background", "tile.png", "bg-PaintBGLTTile-view.png", "--placement",
                   "LTTile", "--area", "200x150", "--view", "15,10"},
                  {"tile.png"},
                  {"bg-PaintBGLTTile-view.png"}});
  return list;
}

// Escapes text for use both between tags and inside double-quoted attributes. Single quotes pass
// unchanged, so attributes built from this text must keep double quotes. Each character is looked
// at once, so the & of an added entity is not escaped again.
std::string html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Joins the words without shell quoting, which suits the exhibits because none of their words
// holds a space or a shell character. A new command with such a word would need quoting here to be
// typed as shown.
std::string command_text(const std::vector<std::string>& command) {
  std::string text = "kvrn";
  for (const std::string& word : command) text += " " + word;
  return text;
}

// Small pictures are shown at twice their size, pixel for pixel, unless a
// row of them (the frames of a fade) is shown.
std::string img(const std::string& name, bool in_a_row) {
  int width = 0;
  try {
    // The whole picture is decoded just for its width. A file that cannot be read, such as the
    // result of a failed command, becomes a note in the page instead of ending the run.
    width = read_png(name).width;
  } catch (const Failure&) {
    return "<span class=\"missing\">" + html(name) + " missing</span>";
  }
  // A picture 64 pixels wide is shown at 128 and one of 200 at 400, while one of 201 or more keeps
  // its own width. Only the width is given, so the browser scales the height to match.
  int shown = width <= 200 && !in_a_row ? width * 2 : width;
  return "<figure><img src=\"" + html(name) + "\" width=\"" + std::to_string(shown) +
         "\" alt=\"" + html(name) + "\"><figcaption>" + html(name) + "</figcaption></figure>";
}

// done[i] belongs to list[i], so both must have the same length and order. The page is built whole
// in memory and written at the end, after the commands have run, because img() reads their
// results.
void write_page(const std::vector<Exhibit>& list, const std::vector<bool>& done) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<title>KVRNimage gallery</title>\n<style>\n"
      "body { font-family: sans-serif; margin: 2em; background: #f4f4f4; }\n"
      "section { background: white; padding: 1em; margin-bottom: 1.5em; }\n"
      "img { image-rendering: pixelated; border: 1px solid #ccc; }\n"
      "figure { display: inline-block; margin: 0.3em; vertical-align: top; }\n"
      "figcaption { font-size: 0.8em; color: #555; }\n"
      ".arrow { font-size: 2em; vertical-align: top; margin: 1em 0.3em; display: inline-block; }\n"
      "code { background: #eee; padding: 0.2em 0.4em; }\n"
      ".missing, .failed { color: #b00; }\n"
      "</style></head><body>\n"
      "<h1>KVRNimage gallery</h1>\n"
      "<p>Library version " + std::to_string(GetKVRNimage_version()) +
      ". Each result beside its input, with the command that made it (run in this folder). "
      "Small pictures are shown at twice their size, except in rows of frames.</p>\n";
  for (size_t i = 0; i < list.size(); ++i) {
    const Exhibit& e = list[i];
    // A single file gives its stem and a frame gives its folder: fill.png becomes "fill", and
    // fade-in/frame_001.png becomes "fade-in". front() needs at least one output in each exhibit.
    std::string anchor = fs::path(e.outputs.front()).parent_path().empty()
                             ? fs::path(e.outputs.front()).stem().string()
                             : fs::path(e.outputs.front()).parent_path().string();
    page += "<section id=\"" + html(anchor) + "\"><h2>" + html(e.title) + "</h2>\n<p><code>" +
            html(command_text(e.command)) +
            "</code>" + (done[i] ? "" : " <span class=\"failed\">failed</span>") + "</p>\n";
    // The five frames of a fade pass this test; the other exhibits have one output each. The
    // choice covers the inputs as well, so the picture before a row of frames is shown at the
    // frames' scale.
    bool in_a_row = e.outputs.size() > 2;
    for (const std::string& name : e.inputs) page += img(name, in_a_row);
    page += "<span class=\"arrow\">&rarr;</span>";
    for (const std::string& name : e.outputs) page += img(name, in_a_row);
    // The diagram is optional, so a missing one is left out silently rather than shown as missing.
    if (!e.diagram.empty() && fs::exists(e.diagram)) page += img(e.diagram, false);
    page += "\n</section>\n";
  }
  page += "</body></html>\n";
  OutputFile file("index.html");
  // errno is read at once, before another call can change it. Leaving through fail() destroys the
  // OutputFile uncommitted, so an earlier index.html stays.
  if (std::fwrite(page.data(), 1, page.size(), file.get()) != page.size()) {
    file.fail(std::strerror(errno));
  }
  file.commit();
}

// Runs in `folder` for the duration and returns to the previous folder.
class InFolder {
 public:
  // The old folder is saved before the change. The current folder belongs to the whole process, so
  // relative names used elsewhere are affected while this object lives.
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() {
    // The form with an error code does not throw for a folder that has gone, which matters in a
    // destructor that may run during another error.
    std::error_code ignored;
    fs::current_path(previous_, ignored);
  }

 private:
  fs::path previous_;
};

void run_gallery(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  // create_directories need not report an existing file of that name as an error on its own, so
  // the result is checked as well.
  if (error || !fs::is_directory(folder)) {
    operation_error("cannot make the folder '" + folder + "': " +
                    (error ? error.message() : "a file of that name is in the way"));
  }
  InFolder in_folder(folder);
  // These come before the commands, which take them as inputs; false leaves the alpha channel out.
  write_png("picture.png", make_test_picture(), false);
  write_png("mask.png", make_test_mask(), false);
  write_png("tile.png", make_tile(), false);

  std::vector<Exhibit> list = exhibits();
  std::vector<bool> done;
  // A command that returns another exit code is recorded as failed and the next one still runs.
  for (const Exhibit& e : list) done.push_back(run_command_line(e.command) == kExitOk);
  write_page(list, done);
  // failed cannot exceed the list's length, so the unsigned subtraction in the message does not
  // wrap: 34 exhibits with 2 failures report 32.
  int failed = static_cast<int>(std::count(done.begin(), done.end(), false));
  std::cout << "kvrn: wrote " << list.size() - failed << " exhibits and "
            << (fs::path(folder) / "index.html").string() << "\n";
  // Raised after the page is written, so the failures can be looked up there and the gallery
  // command still ends in an error.
  if (failed) operation_error(std::to_string(failed) + " of the gallery's commands failed");
}

}  // namespace

void add_gallery_command(CLI::App& app) {
  // The option writes into this string and the callback reads it later, after this function has
  // returned. The callback's copy of the shared pointer keeps it alive; without DIR it stays
  // "gallery".
  auto folder = std::make_shared<std::string>("gallery");
  CLI::App* sub = app.add_subcommand(
      "gallery",
      "Run every effect on built-in pictures and write the results with index.html, a page "
      "that shows each beside its input and the command that made it");
  sub->add_option("DIR", *folder, "the folder to write (made if missing; default 'gallery')")
      ->type_name("FOLDER");
  sub->footer("The folder's pictures and index.html are replaced if present.");
  sub->callback([folder] { run_gallery(*folder); });
}

}  // namespace kvrn::cli
