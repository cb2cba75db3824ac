// SPDX-License-Identifier: MIT
// The tiled placements' loops as they are written, one subtraction and one
// transfer at a time, in plain int arithmetic: what the placements must
// draw, for tests on the software platform and on the real API alike.
#pragma once

#include <ostream>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::test::written {

// One transfer: to (x, y), width x height, from (src_x, src_y).
struct Cell {
  int x, y, width, height, src_x, src_y;
  bool operator==(const Cell&) const = default;
};
inline void PrintTo(const Cell& c, std::ostream* out) {
  *out << "to (" << c.x << ", " << c.y << "), " << c.width << " x " << c.height << ", from ("
       << c.src_x << ", " << c.src_y << ")";
}
using Cells = std::vector<Cell>;

struct Reference {
  Cells cells;
  void blt(int x, int y, int w, int h, int sx, int sy) { cells.push_back({x, y, w, h, sx, sy}); }
};

// Window placements: area aw x ah, view offset (vl, vt), destination rectangle d.
struct WindowDraw {
  int aw, ah, vl, vt;
  RECT d;
  int w, h;
};

// Columns from x = 0 by phase, the first cut to show the image from vl mod w on.
inline void phased_columns(Reference& out, const WindowDraw& p, int y, int rh, int sy) {
  const int rx = p.vl % p.w;
  for (int x = 0, cw = p.w - rx, sx = rx; x < p.d.right - p.d.left; x += cw, cw = p.w, sx = 0) {
    out.blt(x, y, cw, rh, sx, sy);
  }
}

// Columns from x0 leftward until the first one left of d.left.
inline void columns_from_right(Reference& out, const WindowDraw& p, int x0, int y, int rh, int sy) {
  out.blt(x0, y, p.w, rh, 0, sy);
  if (x0 >= p.d.left) {
    int x = x0;
    do {
      x -= p.w;
      out.blt(x, y, p.w, rh, 0, sy);
    } while (!(x < p.d.left));
  }
}

inline Cells c_tile(const WindowDraw& p) {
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
  return out.cells;
}

inline Cells lt_tile(const WindowDraw& p) {
  Reference out;
  const int ry = p.vt % p.h;
  for (int y = 0, rh = p.h - ry, sy = ry; y < p.d.bottom - p.d.top; y += rh, rh = p.h, sy = 0) {
    phased_columns(out, p, y, rh, sy);
  }
  return out.cells;
}

inline Cells lb_tile(const WindowDraw& p) {
  Reference out;
  int y = p.ah - p.vt - p.h;
  while (y > p.d.bottom) y -= p.h;
  for (;;) {
    phased_columns(out, p, y, p.h, 0);
    if (y < p.d.top) break;
    y -= p.h;
  }
  return out.cells;
}

inline Cells rb_tile(const WindowDraw& p) {
  Reference out;
  int x0 = p.aw - p.vl - p.w, y = p.ah - p.vt - p.h;
  while (x0 > p.d.right) x0 -= p.w;
  while (y > p.d.bottom) y -= p.h;
  for (;;) {
    columns_from_right(out, p, x0, y, p.h, 0);
    if (y < p.d.top) break;
    y -= p.h;
  }
  return out.cells;
}

inline Cells rt_tile(const WindowDraw& p) {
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
  return out.cells;
}

// Canvas placements: canvas rectangle {L, T, R, B}, scroll bars vs and hs.
struct CanvasDraw {
  int L, T, R, B, vs, hs, w, h;
};

inline Cells lt_canvas(const CanvasDraw& p) {
  Reference out;
  for (int y = p.T; y < p.B; y += p.h) {
    for (int x = 0; x < p.R - p.L; x += p.w) out.blt(x, y, p.w, p.h, 0, 0);
  }
  return out.cells;
}

inline Cells lb_canvas(const CanvasDraw& p) {
  Reference out;
  for (int y = p.B - p.h - p.T - p.hs; y + p.h >= 0; y -= p.h) {
    for (int x = 0; x < p.R; x += p.w) out.blt(x, y, p.w, p.h, 0, 0);
  }
  return out.cells;
}

inline Cells rt_canvas(const CanvasDraw& p) {
  Reference out;
  for (int y = p.T; y < p.B; y += p.h) {
    for (int x = p.R - p.w - p.vs; x + p.w > 0; x -= p.w) out.blt(x, y, p.w, p.h, 0, 0);
  }
  return out.cells;
}

inline Cells rb_canvas(const CanvasDraw& p) {
  Reference out;
  for (int y = p.B - p.h - p.T - p.hs; y + p.h >= 0; y -= p.h) {
    for (int x = p.R - p.w - p.vs; x + p.w > 0; x -= p.w) out.blt(x, y, p.w, p.h, 0, 0);
  }
  return out.cells;
}

inline Cells c_canvas(const CanvasDraw& p) {
  Reference out;
  int y = (p.B - p.L - p.T - p.hs) / 2 - p.h / 2 + p.T;
  int x = (p.R - p.vs) / 2 - p.w / 2;
  while (y > 0) y -= p.h;
  while (x > 0) x -= p.w;
  for (; y < p.B; y += p.h) {
    for (int c = x; c < p.R; c += p.w) out.blt(c, y, p.w, p.h, 0, 0);
  }
  return out.cells;
}

}  // namespace kvrn::test::written
