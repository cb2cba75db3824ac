// SPDX-License-Identifier: MIT
// The tiled window placements: the destination area covered with copies of
// the image, on a grid through the copy anchored in the placement area.
// Directions anchored at the centre, the right or the bottom are reached by
// position (whole cells stepped from the anchored copy toward the
// destination); directions anchored at the left or the top by phase.
#include "KVRNimage/background/tiling.h"

namespace kvrn::background {
namespace {

// One direction of the centred grid: cells of the image, or of the band of
// it that fills the area when the image is longer, from the centred copy
// stepped back to the destination's origin or before it.
Axis centred_axis(int64_t area, int64_t size, int64_t view, int64_t dest) {
  const Span cell = centred_span(area, size);
  const int64_t start = step_back_to(cell.position - view, cell.length, 0);
  return forward_while_below(start, dest, cell.length, cell.source);
}

// One direction anchored at the area's far edge: from the anchored copy moved
// back to the destination's far edge, toward the origin until past its near edge.
Axis far_axis(int64_t area, int64_t size, int64_t view, int64_t dest_near, int64_t dest_far) {
  const int64_t start = step_back_to(far_anchor(area, size) - view, size, dest_far);
  return backward_past(start, dest_near, size);
}

// The window members' loops end at the destination rectangle's far edges by
// themselves; only cells before the origin are left to trim.
void draw_window_grid(HDC destDC, HDC srcDC, const Axis& rows, const Axis& columns) {
  draw_grid(destDC, srcDC, rows, columns, {kNoFarEdge, kNoFarEdge});
}

}  // namespace
}  // namespace kvrn::background

using namespace kvrn::background;

void PaintBGCTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                  RECT* destRect, BGIMAGE* image) {
  const Extent size = image_size(*image);
  const Extent area = placement_area(paintWnd, areaWnd);
  if (is_empty(size) || is_empty(area)) return;
  const Extent dest = extent_of(*destRect);
  draw_window_grid(destDC, srcDC,
                   centred_axis(area.height, size.height, viewRect->top, dest.height),
                   centred_axis(area.width, size.width, viewRect->left, dest.width));
}

void PaintBGLTTile(HDC destDC, HDC srcDC, RECT* viewRect, RECT* destRect, BGIMAGE* image) {
  const Extent size = image_size(*image);
  if (is_empty(size)) return;
  const Extent dest = extent_of(*destRect);
  draw_window_grid(destDC, srcDC,
                   by_phase(viewRect->top, size.height, dest.height, FirstCell::WhileBelowEnd),
                   by_phase(viewRect->left, size.width, dest.width, FirstCell::WhileBelowEnd));
}

void PaintBGLBTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                   RECT* destRect, BGIMAGE* image) {
  const Extent size = image_size(*image);
  const Extent area = placement_area(paintWnd, areaWnd);
  if (is_empty(size) || is_empty(area)) return;
  const Edges dest = widen(*destRect);
  draw_window_grid(
      destDC, srcDC, far_axis(area.height, size.height, viewRect->top, dest.top, dest.bottom),
      by_phase(viewRect->left, size.width, dest.right - dest.left, FirstCell::WhileBelowEnd));
}

void PaintBGRTTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                   RECT* destRect, BGIMAGE* image) {
  const Extent size = image_size(*image);
  const Extent area = placement_area(paintWnd, areaWnd);
  if (is_empty(size) || is_empty(area)) return;
  const Edges dest = widen(*destRect);
  // Rows are made until one begins below the bottom edge: a row whose top
  // lies on destRect.bottom is still made.
  draw_window_grid(destDC, srcDC,
                   by_phase(viewRect->top, size.height, dest.bottom + 1, FirstCell::Always),
                   far_axis(area.width, size.width, viewRect->left, dest.left, dest.right));
}

void PaintBGRBTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                   RECT* destRect, BGIMAGE* image) {
  const Extent size = image_size(*image);
  const Extent area = placement_area(paintWnd, areaWnd);
  if (is_empty(size) || is_empty(area)) return;
  const Edges dest = widen(*destRect);
  draw_window_grid(destDC, srcDC,
                   far_axis(area.height, size.height, viewRect->top, dest.top, dest.bottom),
                   far_axis(area.width, size.width, viewRect->left, dest.left, dest.right));
}
