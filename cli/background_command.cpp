// SPDX-License-Identifier: MIT
// background: the 21 background placements, each painting an image into a
// destination the way a host paints a window's background.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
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

// How a placement is set up and what the output shows.
enum class Kind {
  window,   // a window with the area as client area; the output is the painted part of it
  canvas,   // a canvas of the area's size; the output is the whole canvas
  cut_out,  // a canvas, a window over it and a child window; the output is the child's part
};

using WindowPaint = void (*)(HWND window, HDC dest, HDC src, RECT* view, RECT* destRect,
                             BGIMAGE* image, unsigned long color);
using CanvasPaint = void (*)(HDC dest, HDC src, RECT* canvasRect, BGIMAGE* image,
                             unsigned long color);

// The kind decides which pointer is set: window for Kind::window, canvas for Kind::canvas, neither
// for Kind::cut_out. run_background calls the pointer without a null check, so a new table entry
// must keep to this.
struct Placement {
  const char* name;
  Kind kind;
  WindowPaint window = nullptr;
  CanvasPaint canvas = nullptr;
};

// The window placements are given the window as the one whose client area
// is painted and no second window, so the placement area is that window's.
const Placement kPlacements[] = {
    {"PaintBGLeftTop", Kind::window,
     [](HWND, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long c) {
       // This function takes no window, so the wrapper drops it to fit the common WindowPaint
       // signature.
       PaintBGLeftTop(d, s, v, r, i, c);
     }},
    {"PaintBGCenter", Kind::window,
     [](HWND w, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long c) {
       PaintBGCenter(w, nullptr, d, s, v, r, i, c);
     }},
    {"PaintBGLeftBottom", Kind::window,
     [](HWND w, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long c) {
       PaintBGLeftBottom(w, nullptr, d, s, v, r, i, c);
     }},
    {"PaintBGRightTop", Kind::window,
     [](HWND w, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long c) {
       PaintBGRightTop(w, nullptr, d, s, v, r, i, c);
     }},
    {"PaintBGRightBottom", Kind::window,
     [](HWND w, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long c) {
       PaintBGRightBottom(w, nullptr, d, s, v, r, i, c);
     }},
    {"PaintBGLTTile", Kind::window,
     [](HWND, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long) {
       // The window tile functions take no colour. The wrapper ignores it, and the fill made
       // before painting supplies it instead.
       PaintBGLTTile(d, s, v, r, i);
     }},
    {"PaintBGCTile", Kind::window,
     [](HWND w, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long) {
       PaintBGCTile(w, nullptr, d, s, v, r, i);
     }},
    {"PaintBGLBTile", Kind::window,
     [](HWND w, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long) {
       PaintBGLBTile(w, nullptr, d, s, v, r, i);
     }},
    {"PaintBGRTTile", Kind::window,
     [](HWND w, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long) {
       PaintBGRTTile(w, nullptr, d, s, v, r, i);
     }},
    {"PaintBGRBTile", Kind::window,
     [](HWND w, HDC d, HDC s, RECT* v, RECT* r, BGIMAGE* i, unsigned long) {
       PaintBGRBTile(w, nullptr, d, s, v, r, i);
     }},
    {"PaintBGLeftTop_NoEveryWindow", Kind::canvas, nullptr, PaintBGLeftTop_NoEveryWindow},
    {"PaintBGCenter_NoEveryWindow", Kind::canvas, nullptr, PaintBGCenter_NoEveryWindow},
    {"PaintBGLeftBottom_NoEveryWindow", Kind::canvas, nullptr, PaintBGLeftBottom_NoEveryWindow},
    {"PaintBGRightTop_NoEveryWindow", Kind::canvas, nullptr, PaintBGRightTop_NoEveryWindow},
    {"PaintBGRightBottom_NoEveryWindow", Kind::canvas, nullptr, PaintBGRightBottom_NoEveryWindow},
    {"PaintBGLTTile_NoEveryWindow", Kind::canvas, nullptr, PaintBGLTTile_NoEveryWindow},
    {"PaintBGCTile_NoEveryWindow", Kind::canvas, nullptr, PaintBGCTile_NoEveryWindow},
    {"PaintBGLBTile_NoEveryWindow", Kind::canvas, nullptr, PaintBGLBTile_NoEveryWindow},
    {"PaintBGRTTile_NoEveryWindow", Kind::canvas, nullptr, PaintBGRTTile_NoEveryWindow},
    {"PaintBGRBTile_NoEveryWindow", Kind::canvas, nullptr, PaintBGRBTile_NoEveryWindow},
    {"PaintBGNoEveryWindow", Kind::cut_out},
};

std::string lower(std::string text) {
  // tolower is undefined for negative values other than EOF, so the characters go through unsigned
  // char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string placement_names(const char* separator) {
  std::string names;
  // The separator goes before every name but the first. Both the error message and the help text
  // use this list, so a new table entry shows up in each.
  for (const Placement& p : kPlacements) names += (names.empty() ? "" : separator) + std::string(p.name);
  return names;
}

// The export's name, or the same without "PaintBG", in any case.
const Placement& find_placement(const std::string& name) {
  for (const Placement& p : kPlacements) {
    std::string full = lower(p.name);
    // "CTile" becomes "paintbgctile" and matches PaintBGCTile. The whole name has to match, so
    // "CTile" does not also find PaintBGCTile_NoEveryWindow.
    if (lower(name) == full || "paintbg" + lower(name) == full) return p;
  }
  // usage_error throws and does not return, which is why no return statement follows.
  usage_error("--placement: '" + name + "' is not a placement; the placements are " +
              placement_names(", "));
}

// Puts the colour's three low bytes into the pixel, highest first: 0x123456 gives 0x12, 0x34 and
// 0x56.
PXDATA pixel_of(unsigned long color) {
  PXDATA pixel{};
  pixel.bytes[0] = static_cast<uint8_t>(color >> 16);
  pixel.bytes[1] = static_cast<uint8_t>(color >> 8);
  pixel.bytes[2] = static_cast<uint8_t>(color);
  return pixel;
}

// An empty view or part means the option was not given, and run_background then works out the
// default from the area and the kind of placement.
struct BackgroundOptions {
  std::string image, out, placement, area, view, color = "FFFFFF", part;
};

void run_background(const BackgroundOptions& o) {
  const Placement& placement = find_placement(o.placement);
  Size area = parse_size("--area", o.area);
  // For PaintBGNoEveryWindow an area of 640x480 puts the part window at 160,120; every other
  // placement starts at 0,0.
  Point view = o.view.empty() ? (placement.kind == Kind::cut_out
                                     ? Point{area.width / 4, area.height / 4}
                                     : Point{0, 0})
                              : parse_point("--view", o.view);
  unsigned long color = parse_color("--color", o.color);
  // A view on the right or bottom edge is refused too, so at least one column and one row are left
  // to paint.
  if (view.x >= area.width || view.y >= area.height) {
    usage_error("--view: " + std::to_string(view.x) + "," + std::to_string(view.y) +
                " does not lie inside the " + o.area + " area");
  }
  // Half of a side of 1 rounds down to 0, so the size is held at 1 or more.
  Size part{std::max(1, area.width / 2), std::max(1, area.height / 2)};
  if (!o.part.empty()) {
    if (placement.kind != Kind::cut_out) usage_error("--part: only PaintBGNoEveryWindow takes it");
    part = parse_size("--part", o.part);
  }
  // This applies to the default part as well: in an area 640 wide, --view 400,0 leaves 240
  // columns, too few for the default 320. Subtracting from the area also avoids the overflow that
  // adding two large numbers could cause.
  if (placement.kind == Kind::cut_out &&
      (part.width > area.width - view.x || part.height > area.height - view.y)) {
    usage_error("--part: a window of " + std::to_string(part.width) + "x" +
                std::to_string(part.height) + " at --view " + std::to_string(view.x) + "," +
                std::to_string(view.y) + " does not fit inside the " + o.area + " area");
  }
  // Comes before reading and painting, so that a refused output costs no work.
  check_output(o.out, {o.image});

  Section source(read_png(o.image));
  BGIMAGE image{source.width(), source.height()};

  // Each case builds its own windows and sections as locals. They are gone once the image is
  // returned, before write_png starts.
  auto paint = [&]() -> Image {
    switch (placement.kind) {
      case Kind::window: {
        Window window(0, 0, area.width, area.height);
        // The output is only the part from the view onward: 640 wide with a view at 100 gives 540
        // columns.
        int width = area.width - view.x, height = area.height - view.y;
        Section dest(width, height);
        // Must come before the painting, because the tile functions are not given the colour and
        // leave it where no tile lands.
        dest.fill(pixel_of(color));
        // In the area's coordinates, while dest_rect starts at 0,0 in the output. Both have the
        // same size.
        RECT view_rect{view.x, view.y, area.width, area.height};
        RECT dest_rect{0, 0, width, height};
        placement.window(window.get(), dest.dc(), source.dc(), &view_rect, &dest_rect, &image,
                         color);
        return dest.image();
      }
      case Kind::canvas: {
        // Unlike the window case, the output keeps the full area, and the view only moves the left
        // and top of the rectangle handed to the placement.
        Section dest(area.width, area.height);
        dest.fill(pixel_of(color));
        RECT canvas_rect{view.x, view.y, area.width, area.height};
        placement.canvas(dest.dc(), source.dc(), &canvas_rect, &image, color);
        return dest.image();
      }
      case Kind::cut_out: {
        Window canvas_window(0, 0, area.width, area.height);
        Section canvas(area.width, area.height);
        RECT canvas_rect{0, 0, area.width, area.height};
        // The canvas has to be painted first, since the last step takes its pixels from this
        // canvas and not from the source image.
        PaintBGCTile_NoEveryWindow(canvas.dc(), source.dc(), &canvas_rect, &image, color);
        // A child's position counts from its parent's client area, so the view can be used as it
        // is. Being declared after the parent, it is also destroyed before it.
        Window part_window(view.x, view.y, part.width, part.height, canvas_window.get());
        Section dest(part.width, part.height);
        RECT edge{0, 0, 0, 0};
        RECT dest_rect{0, 0, part.width, part.height};
        PaintBGNoEveryWindow(canvas_window.get(), part_window.get(), dest.dc(), canvas.dc(),
                             &edge, &dest_rect, &image);
        return dest.image();
      }
    }
    // Reached only if the kind is none of the three enumerators; each case returns by itself.
    return {};
  };
  // The last argument leaves out the alpha channel, as the help text promises.
  write_png(o.out, paint(), false);
}

}  // namespace

void add_background_command(CLI::App& app) {
  // CLI11 keeps references to these strings and fills them during parsing, after this function has
  // returned. The callback's copy of the pointer keeps them alive until then.
  auto o = std::make_shared<BackgroundOptions>();
  CLI::App* sub = app.add_subcommand(
      "background", "Paint a background image with one of the 21 placements");
  sub->add_option("IMAGE", o->image, "the background image (PNG)")->required()->type_name("FILE");
  sub->add_option("OUT", o->out, "the painted result (PNG)")->required()->type_name("FILE");
  sub->add_option("--placement", o->placement,
                  "the placement: an export's name, with or without 'PaintBG' (any case)")
      ->required()
      ->type_name("NAME");
  sub->add_option("--area", o->area, "size of the window's client area or of the canvas")
      ->required()
      ->type_name("WxH");
  sub->add_option("--view", o->view,
                  "window placements: the area's point painted at the output's top-left corner "
                  "(default 0,0); canvas placements: the canvas rectangle's left and top "
                  "(default 0,0); PaintBGNoEveryWindow: where the part window sits on the "
                  "canvas window (default a quarter of the area in from its top-left corner)")
      ->type_name("x,y");
  sub->add_option("--color", o->color, "background colour of the single-image placements and "
                                       "of anything no tile covers (default FFFFFF)")
      ->type_name("RRGGBB");
  sub->add_option("--part", o->part,
                  "PaintBGNoEveryWindow only: size of the part window (default half the area)")
      ->type_name("WxH");
  sub->footer(
      "Placements: " + placement_names(", ") +
      ".\n"
      "Window placements (no suffix): a window of --area is made with CreateWindowExA and is "
      "both the painted window and the placement area; the output is the part of its client "
      "area from --view to the bottom-right corner.\n"
      "Canvas placements (_NoEveryWindow): the output is a canvas of --area with canvas "
      "rectangle {x, y, W, H} from --view and --area; scroll-bar room is left at its right and "
      "bottom.\n"
      "PaintBGNoEveryWindow: a canvas of --area is laid with PaintBGCTile_NoEveryWindow under a "
      "window of the same size; the output is the part under a child window of --part at "
      "--view.\n"
      "The output has no alpha channel.");
  // Runs during parsing, so a Failure thrown by run_background travels up to run_command_line,
  // which prints it and picks the exit status.
  sub->callback([o] { run_background(*o); });
}

}  // namespace kvrn::cli
