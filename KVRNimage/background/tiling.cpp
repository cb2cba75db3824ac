// SPDX-License-Identifier: MIT
#include "KVRNimage/background/tiling.h"

#include <algorithm>

namespace kvrn::background {
namespace {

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

Axis shown_cells(const Axis& axis, int64_t far_edge) {
  const int64_t first = axis.first, length = axis.length, count = axis.count;
  // Cells are indexed 0 to count - 1 in the loop's order. `before_end` counts
  // the leading cells on the side the loop starts from that cannot show;
  // `shown_end` is one past the last index that can show.
  int64_t before_end, shown_end;
  if (axis.backward) {
    // Positions fall: first the cells at or past the far edge, last those
    // ending at or before the origin.
    before_end = clamp_count(floor_div(first - far_edge, length) + 1, count);
    shown_end = clamp_count(ceil_div(first + length, length), count);
  } else {
    before_end = clamp_count(floor_div(-first, length), count);
    shown_end = clamp_count(ceil_div(far_edge - first, length), count);
  }
  const int64_t begin = std::max<int64_t>(before_end - 1, 0);
  const int64_t end = std::min(shown_end + 1, count);
  Axis shown = axis;
  shown.first = axis.regular(begin).position;
  shown.count = std::max<int64_t>(end - begin, 0);
  return shown;
}

void draw_grid(HDC destDC, HDC srcDC, const Axis& all_rows, const Axis& all_columns, Extent far) {
  const Axis rows = shown_cells(all_rows, far.height);
  const Axis columns = shown_cells(all_columns, far.width);
  if (rows.empty() || columns.empty() || !rows.fits() || !columns.fits()) return;
  for_each_cell(rows, [&](const Span& row) {
    for_each_cell(columns, [&](const Span& column) { transfer(destDC, srcDC, column, row); });
  });
}

}  // namespace kvrn::background
