// SPDX-License-Identifier: MIT
// The tiled placements on device contexts in the states a host leaves them
// in: origins moved, a clip rectangle, a flipped mapping, a bitmap larger
// than the rectangle, an enhanced metafile. Each placement paints one
// surface; the test paints another in the same state by its own transfers,
// one for each cell of the written loops, and the two must agree pixel for
// pixel, and in a metafile record for record. The cases lie within and
// beyond the point where a far direction is cut to what can show. Only the
// real API has these states.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/background/written_loops.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {
namespace {

using namespace written;

constexpr uint32_t kUntouched = 0x00ABCDEF;
constexpr int kWidth = 640, kHeight = 800;

// A state a host may leave its device context in, made on each surface.
struct State {
  const char* name;
  std::function<void(HDC)> apply;
};

const State kStates[] = {
    {"as made", [](HDC) {}},
    // Cells before the origin show.
    {"viewport origin moved", [](HDC dc) { SetViewportOrgEx(dc, 150, 120, nullptr); }},
    // Cells past the far edges show.
    {"window origin moved", [](HDC dc) { SetWindowOrgEx(dc, 100, 200, nullptr); }},
    {"clip rectangle", [](HDC dc) { IntersectClipRect(dc, 50, 40, 300, 200); }},
    {"mirrored",
     [](HDC dc) {
       SetLayout(dc, LAYOUT_RTL);
       SetViewportOrgEx(dc, 150, 120, nullptr);
     }},
    // An eighth of a turn about a point right of the bitmap's top: the clip
    // box, two corners of the bitmap taken back to logical units, is not
    // what can show.
    {"rotated",
     [](HDC dc) {
       SetGraphicsMode(dc, GM_ADVANCED);
       const XFORM turn{0.7071f, 0.7071f, -0.7071f, 0.7071f, 300, 0};
       SetWorldTransform(dc, &turn);
     }},
    // Logical y grows upward, from a device origin below the bitmap.
    {"flipped mapping",
     [](HDC dc) {
       SetMapMode(dc, MM_ANISOTROPIC);
       SetWindowExtEx(dc, 1, 1, nullptr);
       SetViewportExtEx(dc, 1, -1, nullptr);
       SetViewportOrgEx(dc, 60, kHeight + 150, nullptr);
     }},
};

// The image, each pixel distinct, in a source surface.
struct Source : Surface {
  explicit Source(const BGIMAGE& image) : Surface(image.width, image.height, 32, true) {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) at(x, y) = 0x00800000u | uint32_t(y << 8 | x);
    }
  }
};

void draw_cells(HDC dest, HDC src, const Cells& cells) {
  for (const Cell& c : cells) {
    BitBlt(dest, c.x, c.y, c.width, c.height, src, c.src_x, c.src_y, SRCCOPY);
  }
}

int mismatches(Surface& a, Surface& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      count += (a.at(x, y) & 0xFFFFFF) != (b.at(x, y) & 0xFFFFFF);
    }
  }
  return count;
}

// One placement's case: how it paints a destination, and the written cells.
struct Case {
  std::string what;
  std::function<void(HDC dest, HDC src)> paint;
  Cells cells;
  BGIMAGE image;
};

// Collects a metafile's transfers: destination block and source corner.
int CALLBACK collect_transfer(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM out) {
  if (record->iType == EMR_BITBLT) {
    const auto* blt = reinterpret_cast<const EMRBITBLT*>(record);
    reinterpret_cast<Cells*>(out)->push_back({int(blt->xDest), int(blt->yDest), int(blt->cxDest),
                                              int(blt->cyDest), int(blt->xSrc), int(blt->ySrc)});
  }
  return 1;
}

Cells recorded_transfers(HENHMETAFILE metafile) {
  Cells cells;
  EnumEnhMetaFile(nullptr, metafile, collect_transfer, &cells, nullptr);
  return cells;
}

// Records `paint` into an enhanced metafile and plays it back into `into`
// over the bounds it recorded; returns the recorded transfers.
Cells record_and_play(const std::function<void(HDC)>& paint, Surface& into) {
  HDC recorder = CreateEnhMetaFileA(into.dc(), nullptr, nullptr, nullptr);
  paint(recorder);
  HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  const RECT bounds{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1,
                    header.rclBounds.bottom + 1};
  PlayEnhMetaFile(into.dc(), metafile, &bounds);
  Cells cells = recorded_transfers(metafile);
  DeleteEnhMetaFile(metafile);
  return cells;
}

void check(const Case& c) {
  SCOPED_TRACE(c.what);
  Source source(c.image);
  for (const State& state : kStates) {
    SCOPED_TRACE(state.name);
    Surface painted(kWidth, kHeight), drawn(kWidth, kHeight);
    painted.fill(kUntouched);
    drawn.fill(kUntouched);
    state.apply(painted.dc());
    state.apply(drawn.dc());
    c.paint(painted.dc(), source.dc());
    draw_cells(drawn.dc(), source.dc(), c.cells);
    EXPECT_EQ(mismatches(painted, drawn), 0);
  }
  SCOPED_TRACE("enhanced metafile, played back");
  Surface painted(kWidth, kHeight), drawn(kWidth, kHeight);
  painted.fill(kUntouched);
  drawn.fill(kUntouched);
  const Cells made = record_and_play([&](HDC dc) { c.paint(dc, source.dc()); }, painted);
  record_and_play([&](HDC dc) { draw_cells(dc, source.dc(), c.cells); }, drawn);
  EXPECT_EQ(made, c.cells) << "every transfer of the loops is recorded, in their order";
  EXPECT_EQ(mismatches(painted, drawn), 0);
}

constexpr BGIMAGE kImage{100, 80};

// Window placements: an area of aw x ah, the view at (vl, vt), a destination
// rectangle d.
struct WindowScene {
  const char* what;
  int aw, ah, vl, vt;
  RECT d;
};

using WindowPaint = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*);

void check_window(const char* name, WindowPaint paint, Cells (*loops)(const WindowDraw&),
                  const WindowScene& scene) {
  Window area(0, 0, scene.aw, scene.ah);
  RECT client{};
  GetClientRect(area.get(), &client);
  ASSERT_EQ(client.right, scene.aw) << "the screen holds the window";
  ASSERT_EQ(client.bottom, scene.ah) << "the screen holds the window";
  const WindowDraw p{scene.aw, scene.ah, scene.vl, scene.vt, scene.d, kImage.width, kImage.height};
  check({std::string(name) + ", " + scene.what,
         [&](HDC dest, HDC src) {
           RECT view{scene.vl, scene.vt, scene.vl + scene.d.right, scene.vt + scene.d.bottom};
           RECT rect = scene.d;
           BGIMAGE image = kImage;
           paint(area.get(), nullptr, dest, src, &view, &rect, &image);
         },
         loops(p), kImage});
}

void lt_window(HWND, HWND, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image) {
  PaintBGLTTile(dest, src, view, rect, image);
}

TEST(DeviceContexts, TiledWindowPlacementsDrawEveryWrittenCell) {
  // The centred copy far above the painted part: 11 rows end before the
  // origin, within the bound; 113, beyond it.
  check_window("PaintBGCTile", PaintBGCTile, c_tile,
               {"11 rows above", 300, 2000, 0, 1900, {0, 0, 300, 100}});
  check_window("PaintBGCTile", PaintBGCTile, c_tile,
               {"113 rows above", 300, 20000, 0, 19000, {0, 0, 300, 100}});
  check_window("PaintBGLTTile", lt_window, lt_tile,
               {"offset view", 400, 300, 130, 50, {0, 0, 200, 100}});
  // The far-anchored members stop at the destination rectangle's edges as
  // they stand: a rectangle reaching far before the origin gives many cells
  // outside.
  for (const WindowScene& scene : {WindowScene{"whole area", 300, 200, 0, 0, {0, 0, 300, 200}},
                                   WindowScene{"rectangle from -9000", 300, 200, 0, 0,
                                               {-9000, -9000, 300, 200}}}) {
    check_window("PaintBGLBTile", PaintBGLBTile, lb_tile, scene);
    check_window("PaintBGRTTile", PaintBGRTTile, rt_tile, scene);
    check_window("PaintBGRBTile", PaintBGRBTile, rb_tile, scene);
  }
}

using CanvasPaint = void (*)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);

void check_canvas(const char* name, CanvasPaint paint, Cells (*loops)(const CanvasDraw&),
                  RECT canvas) {
  const int vs = GetSystemMetrics(SM_CXVSCROLL), hs = GetSystemMetrics(SM_CYHSCROLL);
  const CanvasDraw p{int(canvas.left), int(canvas.top), int(canvas.right), int(canvas.bottom),
                     vs, hs, kImage.width, kImage.height};
  std::ostringstream what;
  what << name << ", canvas {" << canvas.left << ", " << canvas.top << ", " << canvas.right
       << ", " << canvas.bottom << "}";
  check({what.str(),
         [&](HDC dest, HDC src) {
           RECT rect = canvas;
           BGIMAGE image = kImage;
           paint(dest, src, &rect, &image, 0);
         },
         loops(p), kImage});
}

// Canvases with a negative left or top edge, on a bitmap larger than R x B:
// a few cells outside the rectangle, and a few hundred.
TEST(DeviceContexts, TiledCanvasPlacementsDrawEveryWrittenCell) {
  for (LONG far : {300L, 20000L}) {
    check_canvas("PaintBGLTTile_NoEveryWindow", PaintBGLTTile_NoEveryWindow, lt_canvas,
                 {-far + 100, 30, 300, 400});
    check_canvas("PaintBGLBTile_NoEveryWindow", PaintBGLBTile_NoEveryWindow, lb_canvas,
                 {0, -far, 300, 400});
    check_canvas("PaintBGRTTile_NoEveryWindow", PaintBGRTTile_NoEveryWindow, rt_canvas,
                 {0, -far, 600, 400});
    check_canvas("PaintBGRBTile_NoEveryWindow", PaintBGRBTile_NoEveryWindow, rb_canvas,
                 {0, -far, 600, 400});
    check_canvas("PaintBGCTile_NoEveryWindow", PaintBGCTile_NoEveryWindow, c_canvas,
                 {far, -far, 600, 400});
  }
}

}  // namespace
}  // namespace kvrn::test
