// SPDX-License-Identifier: MIT
// stretch: the two resampling stretches between device contexts.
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

// Registers the stretch subcommand and carries it out. Parsing fills a shared set of options as
// plain text; the callback then checks the size, the variant and the output before the picture is
// decoded, so a bad value costs no reading. The picture goes into one surface, is stretched into a
// second of the requested size, and that one is written as a PNG.
struct StretchOptions {
  std::string in, out, size, variant = "1";
};

void run_stretch(const StretchOptions& o) {
  Size size = parse_size("--size", o.size);
  if (o.variant != "1" && o.variant != "2") {
    usage_error("--variant: '" + o.variant + "' is not a variant; give 1 or 2");
  }
  check_output(o.out, {o.in});
  Section source(read_png(o.in));  // the picture itself is not kept beside its surface
  Section dest(size.width, size.height);
  // Only 1 and 2 get this far, so anything but 1 means 2.
  auto stretch = o.variant == "1" ? OrgStretchBlt : OrgStretchBlt2;
  if (!stretch(dest.dc(), size.width, size.height, source.dc(), source.width(), source.height())) {
    operation_error("the stretch of '" + o.in + "' to " + o.size + " failed");
  }
  // Alpha is left out because the stretch's 0 in the reserved byte would read as fully
  // transparent.
  write_png(o.out, dest.image(), false);
}

}  // namespace

void add_stretch_command(CLI::App& app) {
  // The parser writes into these fields after this function has returned; the callback's copy of
  // the pointer keeps them alive.
  auto o = std::make_shared<StretchOptions>();
  CLI::App* sub = app.add_subcommand(
      "stretch", "Resize the picture with the library's twelve-tap resampling stretch");
  sub->add_option("IN", o->in, "the picture (PNG)")->required()->type_name("FILE");
  sub->add_option("OUT", o->out, "the result (PNG)")->required()->type_name("FILE");
  sub->add_option("--size", o->size, "the result's size")->required()->type_name("WxH");
  sub->add_option("--variant", o->variant,
                  "1 (default, OrgStretchBlt): the kernel, reductions by more than 2 softened "
                  "first; 2 (OrgStretchBlt2): the kernel when an axis is enlarged, the "
                  "platform's halftone stretch for pure reductions")
      ->type_name("1|2");
  sub->footer("The stretch writes 0 into the reserved byte: the result has no alpha channel.");
  sub->callback([o] { run_stretch(*o); });
}

}  // namespace kvrn::cli
