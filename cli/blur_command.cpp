// SPDX-License-Identifier: MIT
// blur: the blur of a picture's pixels, or of the bitmap selected into a
// device context.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/errors.h"
#include "cli/files.h"
#include "cli/png_io.h"
#include "cli/surfaces.h"
#include "cli/values.h"

namespace kvrn::cli {
namespace {

struct BlurOptions {
  std::string in, out, self;
  bool dc = false;
};

void run_blur(const BlurOptions& o) {
  float self = parse_weight("--self", o.self);
  check_output(o.out, {o.in});
  Image image = read_png(o.in);
  if (o.dc) {
    // The picture's bitmap is selected into a device context and blurred
    // through scan-line transfers, bottom line first as the library's
    // bottom-up transfers run, which gives what the buffer blur gives on the
    // bottom-up rows.
    Section section(image);
    BokashiBitmap2(section.dc(), image.width, image.height, self);
    bool alpha = image.alpha;
    image = section.image();
    image.alpha = alpha;
  } else {
    BokashiBitmap(image.pixels.data(), image.width, image.height, self);
  }
  write_png(o.out, image, image.alpha);
}

}  // namespace

void add_blur_command(CLI::App& app) {
  auto o = std::make_shared<BlurOptions>();
  CLI::App* sub = app.add_subcommand("blur", "Soften the picture with one 3x3 blur pass");
  sub->add_option("IN", o->in, "the picture (PNG)")->required()->type_name("FILE");
  sub->add_option("OUT", o->out, "the result (PNG)")->required()->type_name("FILE");
  sub->add_option("--self", o->self,
                  "share of each pixel's own value, 0.0 (the mean of its 8 neighbours) to 1.0 "
                  "(no change)")
      ->required()
      ->type_name("W");
  sub->add_flag("--dc", o->dc,
                "blur the bitmap selected into a device context, scan line by scan line "
                "(BokashiBitmap2), instead of the pixel buffer (BokashiBitmap)");
  sub->footer("The picture's alpha channel is kept.");
  sub->callback([o] { run_blur(*o); });
}

}  // namespace kvrn::cli
