// SPDX-License-Identifier: MIT
// The tiled placements find their first cells in one division per direction;
// here they are compared, on random rectangles, with the stepping loops
// written out one subtraction at a time, less the cells that cannot show.
#include <algorithm>
#include <climits>
#include <vector>

#include "tests/background/record_support.h"
#include "tests/support/random.h"

namespace kvrn::test {
namespace {

struct Reference {
  Calls calls;
  void blt(int x, int y, int w, int h, int sx, int sy) {
    calls.push_back({Op::BitBlt, {x, y, w, h, sx, sy, SRCCOPY}});
  }
};

// Window placements: area aw x ah, view offset (vl, vt), destination rectangle d.
struct WindowDraw {
  int aw, ah, vl, vt;
  RECT d;
  int w, h;
};

// Columns from x = 0 by phase, the first cut to show the image from vl mod w on.
void phased_columns(Reference& out, const WindowDraw& p, int y, int rh, int sy) {
  const int rx = p.vl % p.w;
  for (int x = 0, cw = p.w - rx, sx = rx; x < p.d.right - p.d.left; x += cw, cw = p.w, sx = 0) {
    out.blt(x, y, cw, rh, sx, sy);
  }
}

// Columns from x0 leftward until the first one left of d.left.
void columns_from_right(Reference& out, const WindowDraw& p, int x0, int y, int rh, int sy) {
  out.blt(x0, y, p.w, rh, 0, sy);
  if (x0 >= p.d.left) {
    int x = x0;
    do {
      x -= p.w;
      out.blt(x, y, p.w, rh, 0, sy);
    } while (!(x < p.d.left));
  }
}

Calls c_tile(const WindowDraw& p) {
  Reference out;
  const int cx = (p.aw - p.w) / 2, cy = (p.ah - p.h) / 2;
  int th, sy, y, tw, sx, x;
  if (p.h <= p.ah) {
    th = p.h, sy = 0, y = cy - p.vt;
  } else {
    th = p.ah, sy = -cy, y = -p.vt;
  }
  if (p.w <= p.aw) {
    tw = p.w, sx = 0, x = cx - p.vl;
  } else {
    tw = p.aw, sx = -cx, x = -p.vl;
  }
  while (y > 0) y -= th;
  while (x > 0) x -= tw;
  const int dw = p.d.right - p.d.left, dh = p.d.bottom - p.d.top;
  for (int r = y; r < dh; r += th) {
    for (int c = x; c < dw; c += tw) out.blt(c, r, tw, th, sx, sy);
  }
  return out.calls;
}

Calls lt_tile(const WindowDraw& p) {
  Reference out;
  const int ry = p.vt % p.h;
  for (int y = 0, rh = p.h - ry, sy = ry; y < p.d.bottom - p.d.top; y += rh, rh = p.h, sy = 0) {
    phased_columns(out, p, y, rh, sy);
  }
  return out.calls;
}

Calls lb_tile(const WindowDraw& p) {
  Reference out;
  int y = p.ah - p.vt - p.h;
  while (y > p.d.bottom) y -= p.h;
  for (;;) {
    phased_columns(out, p, y, p.h, 0);
    if (y < p.d.top) break;
    y -= p.h;
  }
  return out.calls;
}

Calls rb_tile(const WindowDraw& p) {
  Reference out;
  int x0 = p.aw - p.vl - p.w, y = p.ah - p.vt - p.h;
  while (x0 > p.d.right) x0 -= p.w;
  while (y > p.d.bottom) y -= p.h;
  for (;;) {
    columns_from_right(out, p, x0, y, p.h, 0);
    if (y < p.d.top) break;
    y -= p.h;
  }
  return out.calls;
}

Calls rt_tile(const WindowDraw& p) {
  Reference out;
  int x0 = p.aw - p.vl - p.w;
  while (x0 > p.d.right) x0 -= p.w;
  const int ry = p.vt % p.h;
  int y = 0, rh = p.h - ry, sy = ry;
  for (;;) {
    columns_from_right(out, p, x0, y, rh, sy);
    y += rh;
    if (y > p.d.bottom) break;
    rh = p.h, sy = 0;
  }
  return out.calls;
}

// Canvas placements: canvas rectangle {L, T, R, B}, scroll bars vs and hs.
struct CanvasDraw {
  int L, T, R, B, vs, hs, w, h;
};

Calls lt_canvas(const CanvasDraw& p) {
  Reference out;
  for (int y = p.T; y < p.B; y += p.h) {
    for (int x = 0; x < p.R - p.L; x += p.w) out.blt(x, y, p.w, p.h, 0, 0);
  }
  return out.calls;
}

Calls lb_canvas(const CanvasDraw& p) {
  Reference out;
  for (int y = p.B - p.h - p.T - p.hs; y + p.h >= 0; y -= p.h) {
    for (int x = 0; x < p.R; x += p.w) out.blt(x, y, p.w, p.h, 0, 0);
  }
  return out.calls;
}

Calls rt_canvas(const CanvasDraw& p) {
  Reference out;
  for (int y = p.T; y < p.B; y += p.h) {
    for (int x = p.R - p.w - p.vs; x + p.w > 0; x -= p.w) out.blt(x, y, p.w, p.h, 0, 0);
  }
  return out.calls;
}

Calls rb_canvas(const CanvasDraw& p) {
  Reference out;
  for (int y = p.B - p.h - p.T - p.hs; y + p.h >= 0; y -= p.h) {
    for (int x = p.R - p.w - p.vs; x + p.w > 0; x -= p.w) out.blt(x, y, p.w, p.h, 0, 0);
  }
  return out.calls;
}

Calls c_canvas(const CanvasDraw& p) {
  Reference out;
  int y = (p.B - p.L - p.T - p.hs) / 2 - p.h / 2 + p.T;
  int x = (p.R - p.vs) / 2 - p.w / 2;
  while (y > 0) y -= p.h;
  while (x > 0) x -= p.w;
  for (; y < p.B; y += p.h) {
    for (int c = x; c < p.R; c += p.w) out.blt(c, y, p.w, p.h, 0, 0);
  }
  return out.calls;
}

Calls only_transfers(const Calls& calls) {
  Calls transfers;
  for (const Call& call : calls) {
    if (call.op == Op::BitBlt) transfers.push_back(call);
  }
  return transfers;
}

// The transfers of `calls` less the cells that cannot show on a destination
// reaching from its origin to (far_x, far_y): in each direction, of the cells
// that end at or before the origin only the last is kept, and of those that
// begin at or past the far edge only the first.
Calls shown_only(const Calls& calls, int64_t far_x, int64_t far_y) {
  struct Direction {
    size_t position, length;
    int64_t far;
    int64_t last_before = INT64_MIN, first_past = INT64_MAX;
    bool before(const Call& c) const { return c.args[position] + c.args[length] <= 0; }
    bool past(const Call& c) const { return c.args[position] >= far; }
    bool shown(const Call& c) const {
      return (!before(c) || c.args[position] == last_before) &&
             (!past(c) || c.args[position] == first_past);
    }
  };
  Direction directions[] = {{0, 2, far_x}, {1, 3, far_y}};
  for (Direction& d : directions) {
    for (const Call& c : calls) {
      if (d.before(c)) d.last_before = std::max(d.last_before, c.args[d.position]);
      if (d.past(c)) d.first_past = std::min(d.first_past, c.args[d.position]);
    }
  }
  Calls shown;
  for (const Call& c : calls) {
    if (directions[0].shown(c) && directions[1].shown(c)) shown.push_back(c);
  }
  return shown;
}

TEST(Stepping, WindowTilesAgreeWithTheWrittenLoops) {
  using Paint = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*);
  struct Member {
    const char* name;
    Paint paint;
    Calls (*reference)(const WindowDraw&);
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
    p.w = draw.chance(0.2) ? draw.between(1, 500) : draw.between(1, 60);
    p.h = draw.chance(0.2) ? draw.between(1, 500) : draw.between(1, 60);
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
      ASSERT_EQ(only_transfers(calls), shown_only(member.reference(p), INT_MAX, INT_MAX));
    }
  }
}

TEST(Stepping, CanvasTilesAgreeWithTheWrittenLoops) {
  struct Member {
    const char* name;
    void (*paint)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);
    Calls (*reference)(const CanvasDraw&);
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
    p.L = draw.between(-40, 200), p.T = draw.between(-40, 120);
    p.R = draw.between(-20, 300), p.B = draw.between(-20, 300);
    p.vs = draw.between(0, 30), p.hs = draw.between(0, 30);
    p.w = draw.chance(0.2) ? draw.between(1, 500) : draw.between(1, 60);
    p.h = draw.chance(0.2) ? draw.between(1, 500) : draw.between(1, 60);
    bars.set(p.vs, p.hs);
    for (const Member& member : members) {
      SCOPED_TRACE(member.name);
      RECT rect{p.L, p.T, p.R, p.B};
      BGIMAGE image{p.w, p.h};
      const Calls calls =
          record([&] { member.paint(canvas.dc(), src.dc(), &rect, &image, kColor); });
      ASSERT_EQ(only_transfers(calls), shown_only(member.reference(p), p.R, p.B));
    }
  }
}

}  // namespace
}  // namespace kvrn::test
