// SPDX-License-Identifier: MIT
// fill, mask and fade: the semi-transparent colour kernels on a picture's
// pixels. The plain variants keep the reserved byte, so a PNG's alpha comes
// through; the MMX variants write 0 into it, so their output is opaque RGB.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/files.h"
#include "cli/png_io.h"
#include "cli/values.h"

namespace kvrn::cli {
namespace {

namespace fs = std::filesystem;

// Turns the options of three subcommands into calls of the library's pixel kernels. Each add_
// function binds its options to a shared struct of strings, and the callback hands that struct to
// the matching run_ function. These parse values and check output names before reading a picture,
// so a mistyped command costs no work, then change the pixels in memory and write PNG files. Code
// after a failed check relies on the error call not returning.
const char* const kLevelHelp =
    "share of each pixel's own colour that remains, 0 (all colour) to 100 (no change)";
const char* const kMmxHelp =
    "use the MMX variant (weights in 1/128 steps; writes 0 into the reserved byte, so the output "
    "has no alpha)";

std::string size_text(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Values stay as text until run_fill parses them, so its errors can name the option and quote the
// text. An empty rect means the whole picture.
struct FillOptions {
  std::string in, out, level, color, rect;
  bool mmx = false;
};

void run_fill(const FillOptions& o) {
  int level = parse_level("--level", o.level);
  unsigned long color = parse_color("--color", o.color);
  std::optional<Rect> rect;
  if (!o.rect.empty()) rect = parse_rect("--rect", o.rect);
  check_output(o.out, {o.in});

  Image image = read_png(o.in);
  Rect area = rect.value_or(Rect{0, 0, image.width, image.height});
  // Comparing with what remains to the right and below avoids the sum x + width, which could
  // overflow int. In a picture 160 wide, x = 100 leaves 60 columns, so a width of 61 is refused.
  if (area.x >= image.width || area.y >= image.height || area.width > image.width - area.x ||
      area.height > image.height - area.y) {
    usage_error("--rect: '" + o.rect + "' does not lie inside the " +
                size_text(image.width, image.height) + " picture");
  }
  // Picture rows y .. y + h - 1, counted from the top, are the bottom-up
  // memory rows H - y - h .. H - y - 1: the band that ends at row H - y.
  auto fill = o.mmx ? DrawSemiTrans_subMMX : DrawSemiTrans_subNormal;
  // Adding area.x moves the start to the rectangle's left column, while the full image width stays
  // the distance between rows. With height 120, y = 30 and h = 50, the band is memory rows 40 to
  // 89: picture row 30 is memory row 120 - 1 - 30 = 89, and the value passed is 90.
  fill(image.pixels.data() + area.x, area.width, area.height, image.width,
       image.height - area.y, level, color);
  // Alpha is written only if the input had it and the plain variant ran, because the MMX variant
  // has put 0 in those bytes, which would read as fully transparent.
  write_png(o.out, image, image.alpha && !o.mmx);
}

// An empty unmarked means that the unmarked pixels are left as they are.
struct MaskOptions {
  std::string in, mask, out, level, marked, unmarked;
  bool mmx = false;
};

void run_mask(const MaskOptions& o) {
  int level = parse_level("--level", o.level);
  unsigned long marked = parse_color("--marked", o.marked);
  std::optional<unsigned long> unmarked;
  if (!o.unmarked.empty()) unmarked = parse_color("--unmarked", o.unmarked);
  // Both pictures count as inputs, so the output may be neither of them and only one of them may
  // come from standard input.
  check_output(o.out, {o.in, o.mask});

  Image image = read_png(o.in);
  Image mask = read_png(o.mask);
  if (mask.width != image.width || mask.height != image.height) {
    operation_error("the mask '" + o.mask + "' is " + size_text(mask.width, mask.height) +
                    " pixels but the picture '" + o.in + "' is " +
                    size_text(image.width, image.height) + "; they must be the same size");
  }
  auto masked_fill = o.mmx ? DrawSemiTransMJump_subMMX : DrawSemiTransMJump_subNormal;
  // The last argument tells whether a second colour was given. The colour alone cannot: 0 stands
  // in for a missing one but is also black, as --unmarked 000000 gives.
  masked_fill(image.pixels.data(), mask.pixels.data(), image.width, image.height, image.width,
              image.height, mask.width, mask.height, level, marked, unmarked.value_or(0),
              unmarked ? 1 : 0);
  write_png(o.out, image, image.alpha && !o.mmx);
}

// mode starts as "in", but step starts empty, so that a --step given without --mode out can be
// told from the default and refused.
struct FadeOptions {
  std::string in, out_dir, color, frames, mode = "in", step;
  bool mmx = false;
};

void run_fade(const FadeOptions& o) {
  unsigned long color = parse_color("--color", o.color);
  int frames = parse_count("--frames", o.frames, 1000);
  if (o.mode != "in" && o.mode != "out") {
    usage_error("--mode: '" + o.mode + "' is not a mode; give 'in' or 'out'");
  }
  bool in_place = o.mode == "out";
  if (!o.step.empty() && !in_place) usage_error("--step: only --mode out takes it");
  int step = o.step.empty() ? 80 : parse_level("--step", o.step);

  if (o.out_dir == "-") usage_error("OUTDIR: the frames are files; give a folder, not '-'");

  // Names have at least three digits, and as many as the last frame needs, so they sort in frame
  // order: 5 frames give frame_001.png to frame_005.png, and 1000 give frame_0001.png to
  // frame_1000.png.
  int digits = std::max<int>(3, static_cast<int>(std::to_string(frames).size()));
  std::vector<std::string> names;
  for (int k = 1; k <= frames; ++k) {
    std::string number = std::to_string(k);
    names.push_back("frame_" + std::string(digits - number.size(), '0') + number + ".png");
    // Each frame's final name is checked, since the input may itself be an earlier frame in that
    // folder. This must use the final path: the staging path would not match the input.
    check_output((fs::path(o.out_dir) / names.back()).string(), {o.in});
  }

  // Read before the staging folder is made, so an unreadable picture leaves no new folder behind.
  Image source = read_png(o.in);
  // All frames or none: they are written into a staging folder and moved
  // into place together once the last is written.
  StagedFolder folder(o.out_dir, names);
  // The frame starts as a copy of the picture, so the plain FeedIn, which
  // leaves the destination's reserved byte alone, keeps the picture's alpha.
  Image frame = source;
  int count = source.width * source.height;
  for (int k = 1; k <= frames; ++k) {
    // In place, the frame is both source and result, so the colour builds up: at step 80 about 80,
    // 64 and 51 percent of the picture remains after three frames. The last frame therefore need
    // not be the plain colour.
    if (in_place) {
      (o.mmx ? FeedOutMMX : FeedOutNormal)(frame.pixels.data(), count, step, color);
    } else {
      // The division drops the remainder: 3 frames give levels 67, 34 and 0. The last is always 0,
      // since 100 * k / frames is exactly 100 when k equals frames. Each frame is mixed afresh
      // from source, so rounding does not build up.
      int level = 100 - 100 * k / frames;
      (o.mmx ? FeedInMMX : FeedInNormal)(frame.pixels.data(), source.pixels.data(), count, level,
                                          color);
    }
    // k counts from 1 and path() from 0. The last argument is the final name, so that a message
    // shows that and not the hidden staging path.
    write_png(folder.path(k - 1), frame, source.alpha && !o.mmx,
              (fs::path(o.out_dir) / names[k - 1]).string());
  }
  // Reached only when each frame has been written; an error before it destroys the folder object,
  // which removes the staged files.
  folder.commit();
}

}  // namespace

void add_fill_command(CLI::App& app) {
  // The callback holds a copy of this pointer, so the struct that the options write into outlives
  // this function. The mask and fade commands do the same.
  auto o = std::make_shared<FillOptions>();
  CLI::App* sub = app.add_subcommand(
      "fill", "Lay a colour semi-transparently over the picture or a rectangle of it");
  sub->add_option("IN", o->in, "the picture (PNG)")->required()->type_name("FILE");
  sub->add_option("OUT", o->out, "the result (PNG)")->required()->type_name("FILE");
  sub->add_option("--level", o->level, kLevelHelp)->required()->type_name("L");
  sub->add_option("--color", o->color, "the colour laid over the pixels")
      ->required()
      ->type_name("RRGGBB");
  sub->add_option("--rect", o->rect,
                  "only this rectangle: left, top (from the picture's top-left corner), width, "
                  "height; default the whole picture")
      ->type_name("x,y,w,h");
  // A flag needs no parsing, so it is bound to a bool directly, unlike the text options.
  sub->add_flag("--mmx", o->mmx, kMmxHelp);
  sub->footer("The plain variant keeps the picture's alpha channel.");
  sub->callback([o] { run_fill(*o); });
}

void add_mask_command(CLI::App& app) {
  auto o = std::make_shared<MaskOptions>();
  CLI::App* sub = app.add_subcommand(
      "mask", "Lay colours semi-transparently where a mask picture says");
  sub->add_option("IN", o->in, "the picture (PNG)")->required()->type_name("FILE");
  sub->add_option("MASK", o->mask,
                  "the mask (PNG of the picture's size): a pixel whose red is not 0 is marked")
      ->required()->type_name("FILE");
  sub->add_option("OUT", o->out, "the result (PNG)")->required()->type_name("FILE");
  sub->add_option("--level", o->level, kLevelHelp)->required()->type_name("L");
  sub->add_option("--marked", o->marked, "the colour laid over marked pixels")
      ->required()
      ->type_name("RRGGBB");
  sub->add_option("--unmarked", o->unmarked,
                  "the colour laid over the other pixels; without it they stay as they are")
      ->type_name("RRGGBB");
  sub->add_flag("--mmx", o->mmx, kMmxHelp);
  sub->footer("The mask's green, blue and alpha are not looked at. The plain variant keeps the "
              "picture's alpha channel.");
  sub->callback([o] { run_mask(*o); });
}

void add_fade_command(CLI::App& app) {
  auto o = std::make_shared<FadeOptions>();
  CLI::App* sub = app.add_subcommand(
      "fade", "Write the frames of a fade between the picture and a colour");
  sub->add_option("IN", o->in, "the picture (PNG)")->required()->type_name("FILE");
  sub->add_option("OUTDIR", o->out_dir,
                  "folder for the frames frame_001.png, frame_002.png, ... (made if missing); all are "
                  "written or none")
      ->required()->type_name("FOLDER");
  sub->add_option("--color", o->color, "the colour faded to")->required()->type_name("RRGGBB");
  sub->add_option("--frames", o->frames, "number of frames, 1 to 1000")
      ->required()
      ->type_name("N");
  // Any text is accepted here; run_fade refuses a word other than in or out. The formula in this
  // help must stay in step with the level computed there.
  sub->add_option("--mode", o->mode,
                  "'in' (default): frame k of N mixes the kept picture at level 100 - 100*k/N, "
                  "so the last frame is the colour; 'out': each frame mixes the previous one in "
                  "place at the --step level")
      ->type_name("in|out");
  // The default of 80 is applied in run_fade, not here, so a change must be made in both places.
  sub->add_option("--step", o->step, "level of each in-place step of --mode out (default 80)")
      ->type_name("L");
  sub->add_flag("--mmx", o->mmx, kMmxHelp);
  sub->footer("The plain variants keep the picture's alpha channel in every frame.");
  sub->callback([o] { run_fade(*o); });
}

}  // namespace kvrn::cli
