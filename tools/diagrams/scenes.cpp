// SPDX-License-Identifier: MIT
#include "tools/diagrams/scenes.h"

#include <string>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/soft/instrument.h"
#include "cli/pictures.h"
#include "cli/surfaces.h"
#include "tools/diagrams/drawing.h"
#include "tools/diagrams/font.h"

namespace kvrn::diagrams {
namespace {

using cli::Image;
using cli::Section;
using soft::Call;

// Every library pixel is shown as kScale × kScale, with kMargin library
// pixels around each surface, where transfers that reach past it show.
constexpr int kScale = 2;
constexpr int kMargin = 24;
constexpr int kLabelScale = 2;
constexpr int kLabelHeight = kGlyphHeight * kLabelScale;

constexpr Rgb kBackdrop{226, 226, 226};
constexpr Rgb kSurfaceInk{0, 0, 0};
constexpr Rgb kViewInk{0, 60, 210};
constexpr Rgb kDestInk{0, 140, 40};
constexpr Rgb kCellInk{210, 0, 0};
constexpr Rgb kScrollInk{110, 110, 110};
// What a destination holds before the call: mid grey, so that any part the
// call leaves unpainted shows.
constexpr PXDATA kUnpainted{0xFFA0A0A0};
// The background colour of the single-image placements, 0x00BBGGRR: a light beige.
constexpr unsigned long kColor = 0x00B0D8F0;

// The window placements' placement area, and the painted part of it.
constexpr int kAreaWidth = 200;
constexpr int kAreaHeight = 150;
constexpr RECT kView{16, 12, 184, 138};

// The canvas placements' canvas and canvasRect on entry {L, T, R, B}.
constexpr RECT kCanvasRect{12, 20, 220, 170};

struct Transfer {
  int x, y, width, height, src_x, src_y;
};

std::vector<Transfer> transfers(const std::vector<Call>& calls) {
  std::vector<Transfer> list;
  for (const Call& call : calls) {
    const auto& a = call.args;
    list.push_back({static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                    static_cast<int>(a[3]), static_cast<int>(a[4]), static_cast<int>(a[5])});
  }
  return list;
}

// Runs `paint` and returns the transfers it made, in order.
template <typename Paint>
std::vector<Transfer> recorded(Paint paint) {
  soft::Recorder recorder;
  paint();
  return transfers(recorder.calls_of(soft::Op::BitBlt));
}

Drawing backdrop(int library_width, int library_height) {
  return Drawing(library_width * kScale, library_height * kScale, kBackdrop);
}

Panel panel_at(int x, int y) { return {x * kScale, y * kScale, kScale}; }

Box box_of(const Panel& panel, const RECT& r) {
  return panel.box(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A box grown by `by` diagram pixels on every side.
Box grown(const Box& b, int by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

void label_above(Drawing& d, const Box& b, std::string_view text, Rgb ink) {
  d.label(b.left + 1, b.top - kLabelHeight - 4, text, ink, kLabelScale);
}

void label_below(Drawing& d, const Box& b, std::string_view text, Rgb ink) {
  d.label(b.left + 1, b.bottom + 4, text, ink, kLabelScale);
}

// Outlines each transfer's destination block, shifted by (dx, dy) surface
// pixels, and numbers it in the top-left corner of the part of it that the
// diagram shows.
void draw_cells(Drawing& d, const Panel& panel, const std::vector<Transfer>& list, int dx, int dy) {
  for (size_t i = 0; i < list.size(); ++i) {
    const Transfer& t = list[i];
    const Box cell = panel.box(t.x + dx, t.y + dy, t.width, t.height);
    d.outline(cell, kCellInk);
    const Box shown = intersect(cell, d.bounds());
    if (shown.right <= shown.left || shown.bottom <= shown.top) continue;
    d.label(shown.left + 3, shown.top + 3, std::to_string(i + 1), kCellInk, kLabelScale);
  }
}

// The tiled placements' image, the gallery's tile of 40 × 30.
Image tile_image() { return cli::make_tile(); }

// The single-image placements' image, the tile at twice its size (each pixel
// repeated), so that one image shows what the view offset cuts off.
Image single_image() {
  const Image tile = cli::make_tile();
  Image image(tile.width * 2, tile.height * 2);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) image.at(x, y) = tile.at(x / 2, y / 2);
  }
  return image;
}

// ---- Window placements ----

// A window placement's call with the image in srcDC and its area in `window`.
using WindowPaint = std::function<void(HWND window, HDC destDC, HDC srcDC, RECT* viewRect,
                                       RECT* destRect, BGIMAGE* image)>;

Image window_diagram(const WindowPaint& paint, const Image& picture) {
  const cli::Window window(0, 0, kAreaWidth, kAreaHeight);
  const Section source(picture);
  BGIMAGE image{source.width(), source.height()};

  // Context: what a paint of the whole area shows.
  Section whole(kAreaWidth, kAreaHeight);
  whole.fill(kUnpainted);
  RECT whole_view{0, 0, kAreaWidth, kAreaHeight}, whole_dest = whole_view;
  paint(window.get(), whole.dc(), source.dc(), &whole_view, &whole_dest, &image);

  // The call shown: the painted part kView, into a destination of its size.
  const int width = kView.right - kView.left, height = kView.bottom - kView.top;
  Section dest(width, height);
  dest.fill(kUnpainted);
  RECT view = kView, dest_rect{0, 0, width, height};
  const std::vector<Transfer> list =
      recorded([&] { paint(window.get(), dest.dc(), source.dc(), &view, &dest_rect, &image); });

  Drawing d = backdrop(kAreaWidth + 2 * kMargin, kAreaHeight + 2 * kMargin);
  const Panel area = panel_at(kMargin, kMargin);
  const Panel painted = panel_at(kMargin + kView.left, kMargin + kView.top);
  d.show(whole.image(), area, true);
  d.show(dest.image(), painted);

  draw_cells(d, area, list, kView.left, kView.top);
  const Box area_box = area.box(0, 0, kAreaWidth, kAreaHeight);
  const Box view_box = box_of(area, kView);
  const Box dest_box = box_of(painted, dest_rect);
  d.outline(grown(area_box, 1), kSurfaceInk);
  d.outline(grown(view_box, 2), kViewInk, 2);
  d.outline(dest_box, kDestInk, 2);
  label_above(d, area_box, "AREA", kSurfaceInk);
  d.label(view_box.right - text_width("VIEW") * kLabelScale - 1, view_box.top - kLabelHeight - 6,
          "VIEW", kViewInk, kLabelScale);
  d.label(dest_box.right - text_width("DEST") * kLabelScale - 4, dest_box.bottom - kLabelHeight - 4,
          "DEST", kDestInk, kLabelScale);
  return d.picture();
}

using WindowSingle = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*, unsigned long);
using WindowTiled = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*);

Scene window_single(std::string name, WindowSingle paint) {
  return {std::move(name), [paint] {
            return window_diagram(
                [paint](HWND w, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image) {
                  paint(w, nullptr, dest, src, view, rect, image, kColor);
                },
                single_image());
          }};
}

Scene window_tiled(std::string name, WindowTiled paint) {
  return {std::move(name), [paint] {
            return window_diagram(
                [paint](HWND w, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image) {
                  paint(w, nullptr, dest, src, view, rect, image);
                },
                tile_image());
          }};
}

// ---- Canvas placements ----

using CanvasPaint = void (*)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);

Image canvas_diagram(CanvasPaint paint, const Image& picture) {
  const int width = kCanvasRect.right, height = kCanvasRect.bottom;
  const Section source(picture);
  BGIMAGE image{source.width(), source.height()};
  Section canvas(width, height);
  canvas.fill(kUnpainted);
  RECT rect = kCanvasRect;
  const std::vector<Transfer> list =
      recorded([&] { paint(canvas.dc(), source.dc(), &rect, &image, kColor); });

  Drawing d = backdrop(width + 2 * kMargin, height + 2 * kMargin);
  const Panel panel = panel_at(kMargin, kMargin);
  d.show(canvas.image(), panel);

  // The room left for the scroll bars, at the sizes the platform reports.
  const int vs = GetSystemMetrics(SM_CXVSCROLL), hs = GetSystemMetrics(SM_CYHSCROLL);
  const Box vs_box = panel.box(width - vs, 0, vs, height);
  const Box hs_box = panel.box(0, height - hs, width, hs);
  draw_cells(d, panel, list, 0, 0);
  d.hatch(vs_box, kScrollInk);
  d.hatch(hs_box, kScrollInk);
  const Box canvas_box = panel.box(0, 0, width, height);
  const Box rect_box = box_of(panel, kCanvasRect);
  d.outline(grown(canvas_box, 1), kSurfaceInk);
  d.outline(rect_box, kViewInk, 2);
  d.label(vs_box.left + 6, (vs_box.top + vs_box.bottom) / 2, "VS", kSurfaceInk, kLabelScale);
  d.label((hs_box.left + hs_box.right) / 2, hs_box.top + 10, "HS", kSurfaceInk, kLabelScale);
  label_above(d, canvas_box, "CANVAS", kSurfaceInk);
  label_below(d, rect_box, "RECT", kViewInk);
  return d.picture();
}

Scene canvas_single(std::string name, CanvasPaint paint) {
  return {std::move(name), [paint] { return canvas_diagram(paint, single_image()); }};
}

Scene canvas_tiled(std::string name, CanvasPaint paint) {
  return {std::move(name), [paint] { return canvas_diagram(paint, tile_image()); }};
}

// ---- The cut-out of one window's part of a canvas ----

Image cut_out_diagram() {
  constexpr int kWidth = 220, kHeight = 170;
  constexpr RECT kPart{50, 40, 150, 120};  // partWnd in canvasWnd's client area
  constexpr RECT kEdges{4, 4, -4, -4};
  const cli::Window canvas_window(40, 30, kWidth, kHeight);
  const cli::Window part(kPart.left, kPart.top, kPart.right - kPart.left, kPart.bottom - kPart.top,
                         canvas_window.get());
  const Section tile(tile_image());
  BGIMAGE image{tile.width(), tile.height()};
  Section canvas(kWidth, kHeight);
  RECT canvas_rect{0, 0, kWidth, kHeight};
  PaintBGLTTile_NoEveryWindow(canvas.dc(), tile.dc(), &canvas_rect, &image, kColor);

  const int dest_width = kPart.right - kPart.left + kEdges.right - kEdges.left;
  const int dest_height = kPart.bottom - kPart.top + kEdges.bottom - kEdges.top;
  Section dest(dest_width, dest_height);
  dest.fill(kUnpainted);
  RECT edges = kEdges, dest_rect{0, 0, dest_width, dest_height};
  const std::vector<Transfer> list = recorded([&] {
    PaintBGNoEveryWindow(canvas_window.get(), part.get(), dest.dc(), canvas.dc(), &edges,
                         &dest_rect, &image);
  });

  Drawing d = backdrop(kWidth + dest_width + 3 * kMargin, kHeight + 2 * kMargin);
  const Panel canvas_panel = panel_at(kMargin, kMargin);
  const Panel dest_panel = panel_at(2 * kMargin + kWidth, kMargin);
  d.show(canvas.image(), canvas_panel);
  d.show(dest.image(), dest_panel);
  const Box canvas_box = canvas_panel.box(0, 0, kWidth, kHeight);
  const Box part_box = box_of(canvas_panel, kPart);
  const Box dest_box = dest_panel.box(0, 0, dest_width, dest_height);
  d.outline(grown(canvas_box, 1), kSurfaceInk);
  d.outline(grown(dest_box, 1), kSurfaceInk);
  d.outline(grown(part_box, 2), kDestInk, 2);
  // Where the transfer reads, in the canvas, and where it writes.
  std::vector<Transfer> sources;
  for (const Transfer& t : list) sources.push_back({t.src_x, t.src_y, t.width, t.height, 0, 0});
  draw_cells(d, canvas_panel, sources, 0, 0);
  draw_cells(d, dest_panel, list, 0, 0);
  label_above(d, canvas_box, "CANVAS", kSurfaceInk);
  label_above(d, dest_box, "DEST", kSurfaceInk);
  label_below(d, grown(part_box, 2), "WND", kDestInk);
  return d.picture();
}

}  // namespace

std::vector<Scene> scenes() {
  return {
      {"PaintBGLeftTop",
       [] {
         return window_diagram(
             [](HWND, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image) {
               PaintBGLeftTop(dest, src, view, rect, image, kColor);
             },
             single_image());
       }},
      window_single("PaintBGCenter", PaintBGCenter),
      window_single("PaintBGLeftBottom", PaintBGLeftBottom),
      window_single("PaintBGRightTop", PaintBGRightTop),
      window_single("PaintBGRightBottom", PaintBGRightBottom),
      {"PaintBGLTTile",
       [] {
         return window_diagram([](HWND, HDC dest, HDC src, RECT* view, RECT* rect,
                                  BGIMAGE* image) { PaintBGLTTile(dest, src, view, rect, image); },
                               tile_image());
       }},
      window_tiled("PaintBGCTile", PaintBGCTile),
      window_tiled("PaintBGLBTile", PaintBGLBTile),
      window_tiled("PaintBGRTTile", PaintBGRTTile),
      window_tiled("PaintBGRBTile", PaintBGRBTile),
      canvas_single("PaintBGLeftTop_NoEveryWindow", PaintBGLeftTop_NoEveryWindow),
      canvas_single("PaintBGCenter_NoEveryWindow", PaintBGCenter_NoEveryWindow),
      canvas_single("PaintBGLeftBottom_NoEveryWindow", PaintBGLeftBottom_NoEveryWindow),
      canvas_single("PaintBGRightTop_NoEveryWindow", PaintBGRightTop_NoEveryWindow),
      canvas_single("PaintBGRightBottom_NoEveryWindow", PaintBGRightBottom_NoEveryWindow),
      canvas_tiled("PaintBGLTTile_NoEveryWindow", PaintBGLTTile_NoEveryWindow),
      canvas_tiled("PaintBGCTile_NoEveryWindow", PaintBGCTile_NoEveryWindow),
      canvas_tiled("PaintBGLBTile_NoEveryWindow", PaintBGLBTile_NoEveryWindow),
      canvas_tiled("PaintBGRTTile_NoEveryWindow", PaintBGRTTile_NoEveryWindow),
      canvas_tiled("PaintBGRBTile_NoEveryWindow", PaintBGRBTile_NoEveryWindow),
      {"PaintBGNoEveryWindow", cut_out_diagram},
  };
}

}  // namespace kvrn::diagrams
