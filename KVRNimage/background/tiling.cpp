// SPDX-License-Identifier: MIT
#include "KVRNimage/background/tiling.h"

#include <algorithm>

namespace kvrn::background {
namespace {

// A direction with at most this many cells wholly outside the destination
// makes all of its cells. It is far more than an ordinary call has (a cell or
// two each side), and few enough that a moved origin or a larger bitmap
// costs little.
constexpr int64_t kOutsideCellsMadeAll = 64;

// Where the platform draws at all: logical coordinates beyond this reach no
// device, so a direction that must be cut without a trusted clip box is cut
// here, and a call still ends in bounded time.
constexpr int64_t kCoordinateLimit = int64_t{1} << 27;

// Coordinates from `near` up to, not including, `far`, along one direction.
struct Range {
  int64_t near;
  int64_t far;
};

template <class Visit>
void for_each_cell(const Axis& axis, Visit visit) {
  if (axis.lead) visit(*axis.lead);
  for (int64_t index = 0; index < axis.count; ++index) visit(axis.regular(index));
}

// Quotients rounded down and up, for a positive divisor.
int64_t floor_div(int64_t value, int64_t divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}
int64_t ceil_div(int64_t value, int64_t divisor) { return -floor_div(-value, divisor); }

int64_t clamp_count(int64_t value, int64_t count) { return value < 0 ? 0 : std::min(value, count); }

// How a range divides a direction's cells, by index in the loop's order
// (the cut first cell is index 0): the first `leading` cells lie wholly
// outside it on the side the loop starts from, the cells from
// `trailing_begin` on wholly outside it on the other side, and those between
// meet it. Positions rise or fall steadily, so both are found by division.
struct Split {
  int64_t leading;
  int64_t trailing_begin;
};

Split split(const Axis& axis, Range range) {
  const int64_t first = axis.first, length = axis.length, count = axis.count;
  if (axis.backward) {
    // Positions fall: first the cells at or past the far edge, last those
    // ending at or before the near one.
    const int64_t past = clamp_count(floor_div(first - range.far, length) + 1, count);
    const int64_t not_before = clamp_count(ceil_div(first + length - range.near, length), count);
    return {past, not_before};
  }
  // Positions rise.
  const int64_t before = clamp_count(floor_div(range.near - first, length), count);
  const int64_t below = clamp_count(ceil_div(range.far - first, length), count);
  if (!axis.lead) return {before, below};
  // The cut first cell begins at 0 and ends where the first regular one begins.
  if (range.far <= 0) return {0, 0};
  const int64_t lead_before = axis.lead->length <= range.near ? 1 : 0;
  return {lead_before + before, 1 + below};
}

// The cells of `axis` from index `begin` up to `end` (the cut first cell is
// index 0).
Axis slice(const Axis& axis, int64_t begin, int64_t end) {
  Axis part = axis;
  const int64_t leads = axis.lead ? 1 : 0;
  if (begin > 0 || end < 1) part.lead.reset();
  const int64_t regular_begin = std::max<int64_t>(begin - leads, 0);
  const int64_t regular_end = std::max<int64_t>(end - leads, 0);
  part.first = axis.regular(regular_begin).position;
  part.count = std::max<int64_t>(regular_end - regular_begin, 0);
  return part;
}

int64_t cells_outside(const Axis& axis, Range range) {
  const Split parts = split(axis, range);
  return axis.size() - std::max<int64_t>(parts.trailing_begin - parts.leading, 0);
}

// The cells that meet `range`, with the nearest one wholly outside it on each
// side.
Axis cells_meeting(const Axis& axis, Range range) {
  const Split parts = split(axis, range);
  return slice(axis, std::max<int64_t>(parts.leading - 1, 0),
               std::min(parts.trailing_begin + 1, axis.size()));
}

// What drawing on `dc` can reach, in its logical units: its clip box, where
// the device context maps logical units to its pixels by a translation alone
// (a moved viewport or window origin) and the box therefore bounds every
// pixel a transfer can change; the platform's whole coordinate range where a
// scaled, flipped or rotated mapping would let cells outside the box draw, or
// a metafile records every transfer, or the box cannot be had.
struct Reach {
  Range columns, rows;
};

Reach reach_of(HDC dc) {
  constexpr Range anywhere{-kCoordinateLimit, kCoordinateLimit};
  const DWORD type = GetObjectType(dc);
  if (type == OBJ_METADC || type == OBJ_ENHMETADC) return {anywhere, anywhere};
  if (GetGraphicsMode(dc) != GM_COMPATIBLE || GetMapMode(dc) != MM_TEXT) {
    return {anywhere, anywhere};
  }
  RECT box{};
  if (GetClipBox(dc, &box) == RGN_ERROR) return {anywhere, anywhere};
  return {{std::min(box.left, box.right), std::max(box.left, box.right)},
          {std::min(box.top, box.bottom), std::max(box.top, box.bottom)}};
}

void draw_cells(HDC destDC, HDC srcDC, const Axis& rows, const Axis& columns) {
  if (rows.empty() || columns.empty() || !rows.fits() || !columns.fits()) return;
  for_each_cell(rows, [&](const Span& row) {
    for_each_cell(columns, [&](const Span& column) { transfer(destDC, srcDC, column, row); });
  });
}

}  // namespace

bool Axis::fits() const {
  if (lead && !fits_int(*lead)) return false;
  return count == 0 || (fits_int(regular(0)) && fits_int(regular(count - 1)));
}

int64_t step_back_to(int64_t start, int64_t step, int64_t edge) {
  if (start <= edge) return start;
  return start - ((start - edge - 1) / step + 1) * step;
}

Axis forward_while_below(int64_t start, int64_t end, int64_t length, int64_t source) {
  const int64_t count = start < end ? (end - 1 - start) / length + 1 : 0;
  return {.first = start, .count = count, .length = length, .source = source};
}

Axis backward_while_above(int64_t start, int64_t bound, int64_t length) {
  const int64_t count = start > bound ? (start - bound - 1) / length + 1 : 0;
  return {.first = start, .count = count, .length = length, .backward = true};
}

Axis backward_past(int64_t start, int64_t edge, int64_t length) {
  const int64_t count = start < edge ? 1 : (start - edge) / length + 2;
  return {.first = start, .count = count, .length = length, .backward = true};
}

Axis by_phase(int64_t offset, int64_t size, int64_t end, FirstCell first_cell) {
  const int64_t phase = offset % size;
  const int64_t lead_length = size - phase;
  Axis axis = forward_while_below(lead_length, end, size, 0);
  if (first_cell == FirstCell::Always || 0 < end) axis.lead = Span{0, lead_length, phase};
  return axis;
}

void draw_grid(HDC destDC, HDC srcDC, const Axis& rows, const Axis& columns, Extent far) {
  if (rows.empty() || columns.empty()) return;
  const bool rows_far = cells_outside(rows, {0, far.height}) > kOutsideCellsMadeAll;
  const bool columns_far = cells_outside(columns, {0, far.width}) > kOutsideCellsMadeAll;
  if (!rows_far && !columns_far) return draw_cells(destDC, srcDC, rows, columns);
  const Reach reach = reach_of(destDC);
  draw_cells(destDC, srcDC, rows_far ? cells_meeting(rows, reach.rows) : rows,
             columns_far ? cells_meeting(columns, reach.columns) : columns);
}

}  // namespace kvrn::background
