#include "KVRNimage/background/tiling.h"

namespace kvrn::background {
namespace {

template <class Visit>
void for_each_cell(const Axis& axis, Visit visit) {
  if (axis.lead) visit(*axis.lead);
  for (int64_t index = 0; index < axis.count; ++index) visit(axis.regular(index));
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

void draw_grid(HDC destDC, HDC srcDC, const Axis& rows, const Axis& columns) {
  if (rows.empty() || columns.empty() || !rows.fits() || !columns.fits()) return;
  for_each_cell(rows, [&](const Span& row) {
    for_each_cell(columns, [&](const Span& column) { transfer(destDC, srcDC, column, row); });
  });
}

}  // namespace kvrn::background
