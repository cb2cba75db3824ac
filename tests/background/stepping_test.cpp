// SPDX-License-Identifier: MIT
// The tiled placements find their first cells in one division per direction;
// here they are compared, on random rectangles, with the stepping loops
// written out one subtraction at a time, cut as far directions are cut.
#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "tests/background/record_support.h"
#include "tests/background/written_loops.h"
#include "tests/support/random.h"

namespace kvrn::test {
namespace {

using namespace written;

// What a placement must make of the written loops' cells on a destination
// whose clip box is `box_width` x `box_height` from the origin: in each
// direction with more than 64 cells wholly outside the stretch from 0 to
// `far`, only the cells that meet the box and the nearest one outside it on
// each side, after the questions that find the box; every cell otherwise.
Calls expected_calls(const Cells& cells, int64_t far_x, int64_t far_y, int box_width,
                     int box_height) {
  struct Direction {
    int Cell::*position;
    int Cell::*length;
    int64_t far;
    int64_t box_far;
    bool cut = false;
    int64_t last_before = INT64_MIN, first_past = INT64_MAX;
    bool kept(const Cell& c) const {
      const int64_t at = c.*position, end = at + c.*length;
      if (!cut || (end > 0 && at < box_far)) return true;
      return at == last_before || at == first_past;
    }
  };
  Direction directions[] = {{&Cell::x, &Cell::width, far_x, box_width},
                            {&Cell::y, &Cell::height, far_y, box_height}};
  bool asks = false;
  for (Direction& d : directions) {
    std::set<int64_t> outside;
    for (const Cell& c : cells) {
      const int64_t at = c.*d.position, end = at + c.*d.length;
      if (end <= 0 || at >= d.far) outside.insert(at);
      if (end <= 0) d.last_before = std::max(d.last_before, at);
      if (at >= d.box_far) d.first_past = std::min(d.first_past, at);
    }
    d.cut = outside.size() > 64;
    asks |= d.cut;
  }
  Calls expected = asks ? reach() : Calls{};
  for (const Cell& c : cells) {
    if (directions[0].kept(c) && directions[1].kept(c)) {
      expected.push_back({Op::BitBlt, {c.x, c.y, c.width, c.height, c.src_x, c.src_y, SRCCOPY}});
    }
  }
  return expected;
}

// The calls that depend on the grid: transfers, and the questions asked
// before a far direction is cut.
Calls grid_calls(const Calls& calls) {
  Calls kept;
  for (const Call& call : calls) {
    if (call.op != Op::GetClientRect && call.op != Op::GetSystemMetrics) kept.push_back(call);
  }
  return kept;
}

// Mostly small images, some larger than the area, and some so narrow that
// more than 64 cells lie outside the destination.
int image_length(Random& draw) {
  if (draw.chance(0.2)) return draw.between(1, 500);
  return draw.chance(0.2) ? draw.between(1, 3) : draw.between(1, 60);
}

TEST(Stepping, WindowTilesAgreeWithTheWrittenLoops) {
  using Paint = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*);
  struct Member {
    const char* name;
    Paint paint;
    Cells (*reference)(const WindowDraw&);
  };
  const Member members[] = {
      {"PaintBGCTile", PaintBGCTile, c_tile},
      {"PaintBGLTTile",
       [](HWND, HWND, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image) {
         PaintBGLTTile(dest, src, view, rect, image);
       },
       lt_tile},
      {"PaintBGLBTile", PaintBGLBTile, lb_tile},
      {"PaintBGRTTile", PaintBGRTTile, rt_tile},
      {"PaintBGRBTile", PaintBGRBTile, rb_tile},
  };
  Surface dest(4, 4), src(4, 4);
  for (uint32_t i = 0; i < 1500; ++i) {
    Random draw(seed_for(i));
    SCOPED_TRACE(draw_trace(draw));
    WindowDraw p{};
    p.aw = draw.between(1, 400), p.ah = draw.between(1, 400);
    p.w = image_length(draw);
    p.h = image_length(draw);
    p.vl = draw.between(0, p.aw), p.vt = draw.between(0, p.ah);
    // Mostly a destination at (0, 0); sometimes other edges, which the members
    // reached by position use as they stand.
    const int left = draw.chance(0.8) ? 0 : draw.between(-30, 30);
    const int top = draw.chance(0.8) ? 0 : draw.between(-30, 30);
    p.d = {left, top, left + draw.between(0, 150), top + draw.between(0, 150)};
    Window area(0, 0, p.aw, p.ah);
    for (const Member& member : members) {
      SCOPED_TRACE(member.name);
      RECT view{p.vl, p.vt, p.vl + p.d.right, p.vt + p.d.bottom}, rect = p.d;
      BGIMAGE image{p.w, p.h};
      const Calls calls = record(
          [&] { member.paint(area.get(), nullptr, dest.dc(), src.dc(), &view, &rect, &image); });
      // The window members' loops end at the destination's edges themselves.
      ASSERT_EQ(grid_calls(calls), expected_calls(member.reference(p), INT_MAX, INT_MAX, 4, 4));
    }
  }
}

TEST(Stepping, CanvasTilesAgreeWithTheWrittenLoops) {
  struct Member {
    const char* name;
    void (*paint)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);
    Cells (*reference)(const CanvasDraw&);
  };
  const Member members[] = {
      {"PaintBGLTTile_NoEveryWindow", PaintBGLTTile_NoEveryWindow, lt_canvas},
      {"PaintBGLBTile_NoEveryWindow", PaintBGLBTile_NoEveryWindow, lb_canvas},
      {"PaintBGRTTile_NoEveryWindow", PaintBGRTTile_NoEveryWindow, rt_canvas},
      {"PaintBGRBTile_NoEveryWindow", PaintBGRBTile_NoEveryWindow, rb_canvas},
      {"PaintBGCTile_NoEveryWindow", PaintBGCTile_NoEveryWindow, c_canvas},
  };
  Surface canvas(4, 4), src(4, 4);
  ScrollBars bars(17, 17);
  for (uint32_t i = 0; i < 1500; ++i) {
    Random draw(seed_for(i));
    SCOPED_TRACE(draw_trace(draw));
    CanvasDraw p{};
    p.L = draw.between(-150, 200), p.T = draw.between(-150, 120);
    p.R = draw.between(-20, 300), p.B = draw.between(-20, 300);
    p.vs = draw.between(0, 30), p.hs = draw.between(0, 30);
    p.w = image_length(draw);
    p.h = image_length(draw);
    bars.set(p.vs, p.hs);
    for (const Member& member : members) {
      SCOPED_TRACE(member.name);
      RECT rect{p.L, p.T, p.R, p.B};
      BGIMAGE image{p.w, p.h};
      const Calls calls =
          record([&] { member.paint(canvas.dc(), src.dc(), &rect, &image, kColor); });
      ASSERT_EQ(grid_calls(calls), expected_calls(member.reference(p), p.R, p.B, 4, 4));
    }
  }
}

}  // namespace
}  // namespace kvrn::test
