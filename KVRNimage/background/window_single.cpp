// SPDX-License-Identifier: MIT
// The single-image window placements: destRect filled with the colour, then
// the image drawn once at a corner or the centre of the placement area, when
// the painted area shows any of it.
#include <optional>

#include "KVRNimage/background/placement.h"

namespace kvrn::background {
namespace {

// A direction anchored at the left or top edge: the transfer begins at
// destination 0 and at the image's column or row where the painted area
// begins; nothing shows once the painted area begins past the image.
std::optional<Span> near_edge_span(int64_t view_near, int64_t size) {
  if (view_near >= size) return std::nullopt;
  return Span{0, size - view_near, view_near};
}

// A direction anchored at the right or bottom edge: the whole image placed by
// position; nothing shows when the painted area ends before the image begins.
std::optional<Span> far_edge_span(int64_t area, int64_t view_near, int64_t view_far,
                                  int64_t size) {
  if (view_far < far_anchor(area, size)) return std::nullopt;
  return Span{far_anchor(area, size) - view_near, size, 0};
}

void draw_visible(HDC destDC, HDC srcDC, const std::optional<Span>& columns,
                  const std::optional<Span>& rows) {
  if (columns && rows) transfer(destDC, srcDC, *columns, *rows);
}

// The placement area of a corner member, or nothing when the image is not to
// be drawn: the narrow-window test (with areaWnd, an area wider than
// paintWnd's client area by more than the image's width) stops the call, and
// so does an image or area without pixels.
std::optional<Extent> corner_area(HWND paintWnd, HWND areaWnd, Extent size) {
  const Extent area = placement_area(paintWnd, areaWnd);
  if (areaWnd != nullptr && area.width - client_size(paintWnd).width > size.width) {
    return std::nullopt;
  }
  if (is_empty(area) || is_empty(size)) return std::nullopt;
  return area;
}

}  // namespace
}  // namespace kvrn::background

using namespace kvrn::background;

void PaintBGLeftTop(HDC destDC, HDC srcDC, RECT* viewRect, RECT* destRect, BGIMAGE* image,
                    unsigned long color) {
  fill(destDC, *destRect, color);
  const Extent size = image_size(*image);
  if (is_empty(size)) return;
  const Edges view = widen(*viewRect);
  draw_visible(destDC, srcDC, near_edge_span(view.left, size.width),
               near_edge_span(view.top, size.height));
}

void PaintBGCenter(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                   RECT* destRect, BGIMAGE* image, unsigned long color) {
  fill(destDC, *destRect, color);
  const Extent size = image_size(*image);
  const Extent area = placement_area(paintWnd, areaWnd);
  if (is_empty(size) || is_empty(area)) return;
  const Edges view = widen(*viewRect);
  // The centred image's own rectangle decides visibility; touching the
  // painted area's edge counts as visible.
  const int64_t x = centre_anchor(area.width, size.width);
  const int64_t y = centre_anchor(area.height, size.height);
  if (view.right < x || view.left > x + size.width || view.bottom < y ||
      view.top > y + size.height) {
    return;
  }
  Span columns = centred_span(area.width, size.width);
  Span rows = centred_span(area.height, size.height);
  columns.position -= view.left;
  rows.position -= view.top;
  transfer(destDC, srcDC, columns, rows);
}

void PaintBGLeftBottom(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                       RECT* destRect, BGIMAGE* image, unsigned long color) {
  fill(destDC, *destRect, color);
  const Extent size = image_size(*image);
  const std::optional<Extent> area = corner_area(paintWnd, areaWnd, size);
  if (!area) return;
  const Edges view = widen(*viewRect);
  draw_visible(destDC, srcDC, near_edge_span(view.left, size.width),
               far_edge_span(area->height, view.top, view.bottom, size.height));
}

void PaintBGRightTop(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                     RECT* destRect, BGIMAGE* image, unsigned long color) {
  fill(destDC, *destRect, color);
  const Extent size = image_size(*image);
  const std::optional<Extent> area = corner_area(paintWnd, areaWnd, size);
  if (!area) return;
  const Edges view = widen(*viewRect);
  draw_visible(destDC, srcDC, far_edge_span(area->width, view.left, view.right, size.width),
               near_edge_span(view.top, size.height));
}

void PaintBGRightBottom(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                        RECT* destRect, BGIMAGE* image, unsigned long color) {
  fill(destDC, *destRect, color);
  const Extent size = image_size(*image);
  const std::optional<Extent> area = corner_area(paintWnd, areaWnd, size);
  if (!area) return;
  const Edges view = widen(*viewRect);
  draw_visible(destDC, srcDC, far_edge_span(area->width, view.left, view.right, size.width),
               far_edge_span(area->height, view.top, view.bottom, size.height));
}
