// SPDX-License-Identifier: MIT
// The canvas placements: the image laid on a shared canvas in the canvas's
// own coordinates, with room for the platform's scroll bars at the right and
// bottom, and the cut-out of the part of such a canvas under one window.
#include "KVRNimage/background/tiling.h"

namespace kvrn::background {
namespace {

// The caller's canvas rectangle as read on entry.
using Canvas = Edges;

// Reads the canvas rectangle, then writes 0 into its top and, for the centred
// members, its left, as callers expect to find them after the call.
enum class Clears { Top, TopAndLeft };
Canvas enter_canvas(RECT& canvasRect, Clears clears) {
  const Canvas canvas = widen(canvasRect);
  canvasRect.top = 0;
  if (clears == Clears::TopAndLeft) canvasRect.left = 0;
  return canvas;
}

// Scroll-bar allowances, asked afresh on every call so that a change of the
// system's sizes shows at the next one.
int64_t vertical_bar_width() { return GetSystemMetrics(SM_CXVSCROLL); }
int64_t horizontal_bar_height() { return GetSystemMetrics(SM_CYHSCROLL); }

int64_t right_anchor(const Canvas& canvas, int64_t width, int64_t bar) {
  return canvas.right - width - bar;
}
int64_t bottom_anchor(const Canvas& canvas, int64_t height, int64_t bar) {
  return canvas.bottom - height - canvas.top - bar;
}
int64_t centre_x(const Canvas& canvas, int64_t width, int64_t bar) {
  return (canvas.right - bar) / 2 - width / 2;
}
int64_t centre_y(const Canvas& canvas, int64_t height, int64_t bar) {
  return (canvas.bottom - canvas.left - canvas.top - bar) / 2 - height / 2 + canvas.top;
}

struct Point {
  int64_t x, y;
};

// A single image: the canvas rectangle filled as it stands after entry, then
// the whole image transferred to the anchor, wherever that lands.
template <class Anchor>
void paint_single(HDC destDC, HDC srcDC, RECT& canvasRect, const BGIMAGE& image,
                  unsigned long color, Clears clears, Anchor anchor) {
  const Canvas canvas = enter_canvas(canvasRect, clears);
  fill(destDC, canvasRect, color);
  const Extent size = image_size(image);
  if (is_empty(size)) return;
  const Point at = anchor(canvas, size);
  transfer(destDC, srcDC, {at.x, size.width, 0}, {at.y, size.height, 0});
}

struct Grid {
  Axis rows, columns;
};

// A tiled image: every cell a whole tile from source (0, 0).
template <class Cells>
void paint_tiled(HDC destDC, HDC srcDC, RECT& canvasRect, const BGIMAGE& image, Clears clears,
                 Cells cells) {
  const Canvas canvas = enter_canvas(canvasRect, clears);
  const Extent size = image_size(image);
  if (is_empty(size)) return;
  const Grid grid = cells(canvas, size);
  // The canvas spans columns 0 to R and rows 0 to B.
  draw_grid(destDC, srcDC, grid.rows, grid.columns, {canvas.right, canvas.bottom});
}

// Rows from the top edge down to the canvas's bottom.
Axis rows_from_top(const Canvas& canvas, int64_t height) {
  return forward_while_below(canvas.top, canvas.bottom, height, 0);
}
// Rows from the bottom anchor upward while a row reaches row 0 (y + h >= 0).
Axis rows_from_bottom(const Canvas& canvas, int64_t height, int64_t bar) {
  return backward_while_above(bottom_anchor(canvas, height, bar), -height - 1, height);
}
// Columns from the right anchor leftward while a column reaches past column 0 (x + w > 0).
Axis columns_from_right(const Canvas& canvas, int64_t width, int64_t bar) {
  return backward_while_above(right_anchor(canvas, width, bar), -width, width);
}
// Cells from a centre anchor stepped back to the canvas's origin or before it.
Axis centred_cells(int64_t anchor, int64_t length, int64_t end) {
  return forward_while_below(step_back_to(anchor, length, 0), end, length, 0);
}

}  // namespace
}  // namespace kvrn::background

using namespace kvrn::background;

void PaintBGLeftTop_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                  unsigned long color) {
  paint_single(destDC, srcDC, *canvasRect, *image, color, Clears::Top,
               [](const Canvas& canvas, Extent) { return Point{0, canvas.top}; });
}

void PaintBGLeftBottom_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                     unsigned long color) {
  paint_single(destDC, srcDC, *canvasRect, *image, color, Clears::Top,
               [](const Canvas& canvas, Extent size) {
                 const int64_t hs = horizontal_bar_height();
                 return Point{0, bottom_anchor(canvas, size.height, hs)};
               });
}

void PaintBGRightTop_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                   unsigned long color) {
  paint_single(destDC, srcDC, *canvasRect, *image, color, Clears::Top,
               [](const Canvas& canvas, Extent size) {
                 const int64_t vs = vertical_bar_width();
                 return Point{right_anchor(canvas, size.width, vs), canvas.top};
               });
}

void PaintBGRightBottom_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                      unsigned long color) {
  paint_single(destDC, srcDC, *canvasRect, *image, color, Clears::Top,
               [](const Canvas& canvas, Extent size) {
                 const int64_t vs = vertical_bar_width();
                 const int64_t hs = horizontal_bar_height();
                 return Point{right_anchor(canvas, size.width, vs),
                              bottom_anchor(canvas, size.height, hs)};
               });
}

void PaintBGCenter_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                 unsigned long color) {
  paint_single(destDC, srcDC, *canvasRect, *image, color, Clears::TopAndLeft,
               [](const Canvas& canvas, Extent size) {
                 const int64_t vs = vertical_bar_width();
                 const int64_t hs = horizontal_bar_height();
                 return Point{centre_x(canvas, size.width, vs), centre_y(canvas, size.height, hs)};
               });
}

void PaintBGLTTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                 unsigned long) {
  paint_tiled(destDC, srcDC, *canvasRect, *image, Clears::Top,
              [](const Canvas& canvas, Extent size) {
                return Grid{rows_from_top(canvas, size.height),
                            forward_while_below(0, canvas.right - canvas.left, size.width, 0)};
              });
}

void PaintBGLBTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                 unsigned long) {
  paint_tiled(destDC, srcDC, *canvasRect, *image, Clears::Top,
              [](const Canvas& canvas, Extent size) {
                const int64_t hs = horizontal_bar_height();
                return Grid{rows_from_bottom(canvas, size.height, hs),
                            forward_while_below(0, canvas.right, size.width, 0)};
              });
}

void PaintBGRTTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                 unsigned long) {
  paint_tiled(destDC, srcDC, *canvasRect, *image, Clears::Top,
              [](const Canvas& canvas, Extent size) {
                const int64_t vs = vertical_bar_width();
                return Grid{rows_from_top(canvas, size.height),
                            columns_from_right(canvas, size.width, vs)};
              });
}

void PaintBGRBTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                 unsigned long) {
  paint_tiled(destDC, srcDC, *canvasRect, *image, Clears::Top,
              [](const Canvas& canvas, Extent size) {
                const int64_t vs = vertical_bar_width();
                const int64_t hs = horizontal_bar_height();
                return Grid{rows_from_bottom(canvas, size.height, hs),
                            columns_from_right(canvas, size.width, vs)};
              });
}

void PaintBGCTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                unsigned long) {
  paint_tiled(destDC, srcDC, *canvasRect, *image, Clears::TopAndLeft,
              [](const Canvas& canvas, Extent size) {
                const int64_t vs = vertical_bar_width();
                const int64_t hs = horizontal_bar_height();
                return Grid{
                    centred_cells(centre_y(canvas, size.height, hs), size.height, canvas.bottom),
                    centred_cells(centre_x(canvas, size.width, vs), size.width, canvas.right)};
              });
}

void PaintBGNoEveryWindow(HWND canvasWnd, HWND partWnd, HDC destDC, HDC srcDC, RECT* edgeRect,
                          RECT*, BGIMAGE*) {
  RECT window{};
  GetWindowRect(partWnd, &window);
  // Each edge of the window rectangle moved by the matching field of edgeRect.
  const Edges part{int64_t{window.left} + edgeRect->left, int64_t{window.top} + edgeRect->top,
                   int64_t{window.right} + edgeRect->right,
                   int64_t{window.bottom} + edgeRect->bottom};
  if (!fits_int(part.left) || !fits_int(part.top) || !fits_int(part.right) ||
      !fits_int(part.bottom)) {
    return;
  }
  POINT first{static_cast<LONG>(part.left), static_cast<LONG>(part.top)};
  POINT second{static_cast<LONG>(part.right), static_cast<LONG>(part.bottom)};
  ScreenToClient(canvasWnd, &first);
  ScreenToClient(canvasWnd, &second);
  transfer(destDC, srcDC, {0, int64_t{second.x} - first.x, first.x},
           {0, int64_t{second.y} - first.y, first.y});
}
