// SPDX-License-Identifier: MIT
// What every background placement shares: the image and placement-area
// sizes, the colour fill, the transfer of image pixels, and the anchors.
//
// Coordinates are computed exactly, in 64 bits, so that extreme rectangles
// cannot wrap around; a transfer whose arguments do not all fit the
// platform's int is not made, and a tile grid with such a cell is not drawn
// at all. For rectangles within range the results are those of 32-bit
// arithmetic, halvings and remainders truncating toward zero.
#pragma once

#include <cstdint>
#include <optional>

#include "KVRNimage/frame/KVRNimage.h"

namespace kvrn::background {

struct Extent {
  int64_t width;
  int64_t height;
};

// An image or area that has no pixels: a placement with one draws no image,
// since its tile loops would never advance.
constexpr bool is_empty(Extent extent) { return extent.width <= 0 || extent.height <= 0; }

struct Edges {
  int64_t left, top, right, bottom;
};
constexpr Edges widen(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
constexpr Extent extent_of(const RECT& rect) {
  return {int64_t{rect.right} - rect.left, int64_t{rect.bottom} - rect.top};
}

constexpr Extent image_size(const BGIMAGE& image) { return {image.width, image.height}; }

// A window's client area as GetClientRect reports it; left and top are 0, so
// right and bottom are its size.
Extent client_size(HWND window);
// The placement area: areaWnd's client area, or paintWnd's when areaWnd is null.
Extent placement_area(HWND paintWnd, HWND areaWnd);

// Fills `rect` on `dc` with one solid brush of `color`, made and deleted here.
void fill(HDC dc, const RECT& rect, unsigned long color);

// One cell along one direction: where it lands in the destination, how long
// it is, and where in the source it begins.
struct Span {
  int64_t position;
  int64_t length;
  int64_t source;
};

constexpr bool fits_int(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }
constexpr bool fits_int(const Span& span) {
  return fits_int(span.position) && fits_int(span.length) && fits_int(span.source);
}

// Copies the block of `rows` x `columns` from srcDC to destDC with one BitBlt
// (SRCCOPY), unless an argument does not fit int; then nothing is done.
void transfer(HDC destDC, HDC srcDC, const Span& columns, const Span& rows);

// The anchored copy's near edge along one direction of a placement area.
constexpr int64_t far_anchor(int64_t area, int64_t size) { return area - size; }
constexpr int64_t centre_anchor(int64_t area, int64_t size) { return (area - size) / 2; }

// What a centred image puts into the placement area along one direction, in
// area coordinates: the whole image at the centre anchor, or, when the image
// is longer than the area, the band of it that covers the area.
constexpr Span centred_span(int64_t area, int64_t size) {
  const int64_t anchor = centre_anchor(area, size);
  if (size > area) return {0, area, -anchor};
  return {anchor, size, 0};
}

}  // namespace kvrn::background
