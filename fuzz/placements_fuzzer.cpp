// SPDX-License-Identifier: MIT
// The 21 background placements over random rectangles, image sizes,
// placement areas, window positions (children of a window among them, so
// that their origins add up past the ends of int) and scroll-bar sizes,
// degenerate and extreme values among them. Besides what the sanitizers catch, each call must release every
// object it made, make at most one fill, leave its image and the rectangles
// it only reads unchanged, never write the source, and make no more transfers
// than there are grid cells over the part of the destination they can show
// in, with slack on each side for the few cells wholly outside it that a
// placement still makes (they show where a destination's origin is moved). With inputs inside the placements' preconditions every
// source block must lie within the image, and a tiled window placement must
// cover the whole destination rectangle.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "KVRNimage/platform/soft/instrument.h"
#include "fuzz/support.h"
#include "tests/support/surfaces.h"

namespace {

using kvrn::fuzz::check;
using kvrn::soft::Call;
using kvrn::soft::Op;

enum class Kind { WindowSingle, WindowTiled, CanvasSingle, CanvasTiled, CutOut };

using WindowSingleFn = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*, unsigned long);
using WindowTiledFn = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*);
using CanvasFn = void (*)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);

// The two placements without windows, in the shape of the others.
void left_top(HWND, HWND, HDC dest, HDC src, RECT* view, RECT* destRect, BGIMAGE* image,
              unsigned long color) {
  PaintBGLeftTop(dest, src, view, destRect, image, color);
}
void lt_tile(HWND, HWND, HDC dest, HDC src, RECT* view, RECT* destRect, BGIMAGE* image) {
  PaintBGLTTile(dest, src, view, destRect, image);
}

struct Placement {
  Kind kind;
  WindowSingleFn single = nullptr;
  WindowTiledFn tiled = nullptr;
  CanvasFn canvas = nullptr;
  bool centred_tiles = false;  // PaintBGCTile: its grid may start before the origin
};

const Placement placements[] = {
    {Kind::WindowSingle, left_top},
    {Kind::WindowSingle, PaintBGCenter},
    {Kind::WindowSingle, PaintBGLeftBottom},
    {Kind::WindowSingle, PaintBGRightTop},
    {Kind::WindowSingle, PaintBGRightBottom},
    {Kind::WindowTiled, nullptr, lt_tile},
    {Kind::WindowTiled, nullptr, PaintBGCTile, nullptr, true},
    {Kind::WindowTiled, nullptr, PaintBGLBTile},
    {Kind::WindowTiled, nullptr, PaintBGRTTile},
    {Kind::WindowTiled, nullptr, PaintBGRBTile},
    {Kind::CanvasSingle, nullptr, nullptr, PaintBGLeftTop_NoEveryWindow},
    {Kind::CanvasSingle, nullptr, nullptr, PaintBGLeftBottom_NoEveryWindow},
    {Kind::CanvasSingle, nullptr, nullptr, PaintBGRightTop_NoEveryWindow},
    {Kind::CanvasSingle, nullptr, nullptr, PaintBGRightBottom_NoEveryWindow},
    {Kind::CanvasSingle, nullptr, nullptr, PaintBGCenter_NoEveryWindow},
    {Kind::CanvasTiled, nullptr, nullptr, PaintBGLTTile_NoEveryWindow},
    {Kind::CanvasTiled, nullptr, nullptr, PaintBGLBTile_NoEveryWindow},
    {Kind::CanvasTiled, nullptr, nullptr, PaintBGRTTile_NoEveryWindow},
    {Kind::CanvasTiled, nullptr, nullptr, PaintBGRBTile_NoEveryWindow},
    {Kind::CanvasTiled, nullptr, nullptr, PaintBGCTile_NoEveryWindow},
    {Kind::CutOut},
};

// A coordinate: mostly small, sometimes degenerate or at the ends of int.
int32_t draw_value(FuzzedDataProvider& data, bool extreme, int32_t lo, int32_t hi) {
  if (!extreme) return data.ConsumeIntegralInRange(lo, hi);
  switch (data.ConsumeIntegralInRange(0, 5)) {
    case 0: return INT32_MIN;
    case 1: return INT32_MAX;
    case 2: return data.ConsumeIntegralInRange(-3, 3);
    case 3: return INT32_MAX - data.ConsumeIntegralInRange(0, 100);
    case 4: return INT32_MIN + data.ConsumeIntegralInRange(0, 100);
    default: return data.ConsumeIntegral<int32_t>();
  }
}

// An image size in extreme draws: degenerate, or so large that any span of
// int holds only a few cells, so the legitimate work stays small.
int32_t draw_image_side(FuzzedDataProvider& data, bool extreme) {
  if (!extreme) return data.ConsumeIntegralInRange(1, 40);
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: return data.ConsumeIntegralInRange(INT32_MIN, 0);
    case 1: return INT32_MAX;
    default: return data.ConsumeIntegralInRange(1 << 26, INT32_MAX);
  }
}

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// Cells of `cell` along a span of `span` pixels, with slack for a cut cell
// and one more on each side, and the 64 wholly outside the span that a
// direction may make before it is cut to what its destination shows.
int64_t cells_over(int64_t span, int64_t cell) { return span / cell + 4 + 64; }

RECT draw_rect(FuzzedDataProvider& data, bool extreme, int32_t max) {
  RECT r;
  r.left = draw_value(data, extreme, 0, max);
  r.top = draw_value(data, extreme, 0, max);
  r.right = extreme ? draw_value(data, true, 0, 0) : data.ConsumeIntegralInRange(r.left, r.left + max);
  r.bottom = extreme ? draw_value(data, true, 0, 0) : data.ConsumeIntegralInRange(r.top, r.top + max);
  return r;
}

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr uint32_t sentinel = 0x00ABCDEFu;  // no image pixel has this value

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const Placement& placement = placements[data.ConsumeIntegralInRange<size_t>(0, 20)];
  const bool extreme = data.ConsumeIntegralInRange(0, 3) == 0;

  BGIMAGE image{draw_image_side(data, extreme), draw_image_side(data, extreme)};
  const BGIMAGE image_before = image;
  const unsigned long color = data.ConsumeIntegral<uint32_t>() & 0x00FFFFFFu;
  const int vs = data.ConsumeIntegralInRange(0, 40), hs = data.ConsumeIntegralInRange(0, 40);
  kvrn::soft::set_system_metric(SM_CXVSCROLL, vs);
  kvrn::soft::set_system_metric(SM_CYHSCROLL, hs);

  // The image's pixels in the source (exactly the image, within the
  // preconditions), and a destination prefilled with the sentinel.
  kvrn::test::Surface source(extreme ? data.ConsumeIntegralInRange(1, 40) : image.width,
                             extreme ? data.ConsumeIntegralInRange(1, 40) : image.height);
  kvrn::test::Surface dest(data.ConsumeIntegralInRange(1, 48), data.ConsumeIntegralInRange(1, 48));
  check(source.valid() && dest.valid(), "test surfaces");
  for (int i = 0; i < source.width() * source.height(); ++i) {
    source.pixels()[i].value = (static_cast<uint32_t>(i) * 2654435761u) & 0x00FFFF00u;
  }
  dest.fill(sentinel);
  std::vector<uint32_t> source_before;
  for (int i = 0; i < source.width() * source.height(); ++i) {
    source_before.push_back(source.pixels()[i].value);
  }

  // Placement area and painting window: popups whose client area is their
  // size, or children of a third window; anywhere on the screen.
  const int area_w = draw_value(data, extreme, 1, 400), area_h = draw_value(data, extreme, 1, 400);
  const int paint_w = draw_value(data, extreme, 1, 400), paint_h = draw_value(data, extreme, 1, 400);
  const int parent_x = draw_value(data, extreme, -500, 500);
  const int parent_y = draw_value(data, extreme, -500, 500);
  kvrn::test::Window parent(parent_x, parent_y, draw_value(data, extreme, 1, 400),
                            draw_value(data, extreme, 1, 400));
  auto place = [&](int width, int height) {
    const int x = draw_value(data, extreme, -500, 500), y = draw_value(data, extreme, -500, 500);
    return std::make_unique<kvrn::test::Window>(x, y, width, height,
                                                data.ConsumeBool() ? parent.get() : nullptr);
  };
  const auto paint_window_made = place(paint_w, paint_h);
  const auto area_window_made = place(area_w, area_h);
  const kvrn::test::Window& paint_window = *paint_window_made;
  const kvrn::test::Window& area_window = *area_window_made;
  const bool with_area = data.ConsumeBool();
  // The placement area as the platform reports it: a window reaching past
  // the screen's ends is smaller than asked for.
  RECT client{};
  GetClientRect(with_area ? area_window.get() : paint_window.get(), &client);
  const int64_t aw = client.right, ah = client.bottom;

  RECT view = draw_rect(data, extreme, 400), dest_rect{}, canvas{};
  if (extreme) {
    dest_rect = draw_rect(data, true, 0);
  } else {
    // destRect begins at (0, 0), and the painted part lies in the area.
    view.left = data.ConsumeIntegralInRange<int32_t>(0, static_cast<int32_t>(aw));
    view.top = data.ConsumeIntegralInRange<int32_t>(0, static_cast<int32_t>(ah));
    dest_rect = {0, 0, data.ConsumeIntegralInRange<int32_t>(0, std::min<int64_t>(64, aw - view.left)),
                 data.ConsumeIntegralInRange<int32_t>(0, std::min<int64_t>(64, ah - view.top))};
    view.right = view.left + dest_rect.right;
    view.bottom = view.top + dest_rect.bottom;
  }
  canvas = draw_rect(data, extreme, 300);
  const RECT view_before = view, dest_rect_before = dest_rect, canvas_before = canvas;
  auto text = [](const RECT& r) {
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + "}";
  };
  kvrn::fuzz::context() =
      "placement " + std::to_string(&placement - placements) + ", image " +
      std::to_string(image.width) + " x " + std::to_string(image.height) + ", area " +
      std::to_string(aw) + " x " + std::to_string(ah) + " (paint window " +
      std::to_string(paint_w) + " x " + std::to_string(paint_h) + (with_area ? ", area window" : "") +
      "), viewRect " + text(view) + ", destRect " + text(dest_rect) + ", canvasRect " +
      text(canvas) + ", scroll bars " + std::to_string(vs) + ", " + std::to_string(hs) +
      ", destination " + std::to_string(dest.width()) + " x " + std::to_string(dest.height());

  // The work bound: cells of the image over the part of the destination they
  // can show in, from its origin to the far edges of the destination
  // rectangle (window placements) or of the canvas, with slack for a cut cell
  // and the cells outside it that are still made, however far the grid's
  // anchor lies.
  double bound = 1;
  const int64_t w = image_before.width, h = image_before.height;
  if (w > 0 && h > 0 && (placement.kind == Kind::WindowTiled || placement.kind == Kind::CanvasTiled)) {
    int64_t rows_span, columns_span, tw = w, th = h;
    if (placement.kind == Kind::WindowTiled) {
      rows_span = magnitude(int64_t{dest_rect.bottom} - dest_rect.top) + magnitude(dest_rect.top) +
                  magnitude(dest_rect.bottom);
      columns_span = magnitude(int64_t{dest_rect.right} - dest_rect.left) +
                     magnitude(dest_rect.left) + magnitude(dest_rect.right);
      if (placement.centred_tiles) {
        // The centred grid's cells are the area's size when the image is larger.
        if (h > ah) th = ah;
        if (w > aw) tw = aw;
      }
    } else {
      const RECT& c = canvas_before;
      rows_span = magnitude(c.bottom);
      columns_span = magnitude(c.right);
    }
    if (th > 0 && tw > 0) bound = double(cells_over(rows_span, th)) * double(cells_over(columns_span, tw));
  }
  // A call whose legitimate work is this large is skipped: it can only be slow.
  if (bound > 100000) return 0;

  const kvrn::soft::LiveObjects live_before = kvrn::soft::live_objects();
  std::vector<Call> calls;
  {
    kvrn::soft::Recorder recorder;
    HWND area = with_area ? area_window.get() : nullptr;
    switch (placement.kind) {
      case Kind::WindowSingle:
        placement.single(paint_window.get(), area, dest.dc(), source.dc(), &view, &dest_rect,
                         &image, color);
        break;
      case Kind::WindowTiled:
        placement.tiled(paint_window.get(), area, dest.dc(), source.dc(), &view, &dest_rect,
                        &image);
        break;
      case Kind::CanvasSingle:
      case Kind::CanvasTiled:
        placement.canvas(dest.dc(), source.dc(), &canvas, &image, color);
        break;
      case Kind::CutOut:
        PaintBGNoEveryWindow(area_window.get(), paint_window.get(), dest.dc(), source.dc(), &view,
                             &dest_rect, &image);
        break;
    }
    calls = recorder.calls();
  }
  check(kvrn::soft::live_objects() == live_before, "a placement left an object behind");
  check(image.width == image_before.width && image.height == image_before.height,
        "a placement wrote its image record");
  check(same(view, view_before) && same(dest_rect, dest_rect_before),
        "a window placement wrote a rectangle it only reads");
  if (placement.kind == Kind::CanvasSingle || placement.kind == Kind::CanvasTiled) {
    RECT expected = canvas_before;
    expected.top = 0;
    if (placement.canvas == PaintBGCenter_NoEveryWindow ||
        placement.canvas == PaintBGCTile_NoEveryWindow) {
      expected.left = 0;
    }
    check(same(canvas, expected), "a canvas placement wrote more than the top (and left)");
  } else {
    check(same(canvas, canvas_before), "a window placement wrote the canvas rectangle");
  }
  for (int i = 0; i < source.width() * source.height(); ++i) {
    check(source.pixels()[i].value == source_before[i], "a placement wrote its source");
  }

  int64_t transfers = 0, fills = 0;
  for (const Call& call : calls) {
    transfers += call.op == Op::BitBlt;
    fills += call.op == Op::FillRect;
  }
  check(fills <= 1, "more than one fill");

  check(double(transfers) <= bound, "more transfers than cells over the covered area");

  if (!extreme) {
    // Every source block lies within the image (the cut-out reads the canvas instead).
    for (const Call& call : calls) {
      if (call.op != Op::BitBlt || placement.kind == Kind::CutOut) continue;
      const int64_t bw = call.args[2], bh = call.args[3], sx = call.args[4], sy = call.args[5];
      if (bw <= 0 || bh <= 0) continue;
      check(sx >= 0 && sy >= 0 && sx + bw <= w && sy + bh <= h, "a source block outside the image");
    }
    // A tiled window placement covers its destination rectangle with image pixels.
    if (placement.kind == Kind::WindowTiled) {
      for (int y = 0; y < dest_rect.bottom && y < dest.height(); ++y) {
        for (int x = 0; x < dest_rect.right && x < dest.width(); ++x) {
          // Row y from the top is memory row height - 1 - y of the bottom-up section.
          check(dest.at(x, dest.height() - 1 - y) != sentinel, "a tiled placement left a gap");
        }
      }
    }
  }
  return 0;
}
