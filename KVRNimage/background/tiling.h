// SPDX-License-Identifier: MIT
// Tile grids: the cells of each direction, found by stepping whole cells from
// an anchored copy, and their transfer, rows outer, columns inner.
//
// The stepping loops of the placements ("while y > 0, subtract h") are
// computed here in one division each. The cells a loop would make that cannot
// show on a device context whose origin is unmoved are left out, again by
// division: of those lying wholly before the destination's origin (ending at
// or before 0) only the last is made, and of those lying wholly at or past
// the destination's far edge only the first. The cell kept on each side is
// the one the placements' own loops make at ordinary coordinates, so their
// sequences stay as they are there, while a call costs at most two cells per
// direction more than the destination shows, however far the view offset,
// the area or the canvas reaches.
#pragma once

#include <cstdint>
#include <optional>

#include "KVRNimage/background/placement.h"

namespace kvrn::background {

// The cells of one direction of a grid, in the order they are transferred:
// an optional cut first cell (a direction reached by phase), then `count`
// cells of `length` from source `source`, the first at `first` and each
// following one `length` further on, or back when `backward`.
struct Axis {
  std::optional<Span> lead{};
  int64_t first = 0;
  int64_t count = 0;
  int64_t length = 0;
  int64_t source = 0;
  bool backward = false;

  Span regular(int64_t index) const {
    return {backward ? first - index * length : first + index * length, length, source};
  }
  bool empty() const { return !lead && count == 0; }
  // True when every cell's position, length and source fits int.
  bool fits() const;
};

// `start` moved back by whole steps until it lies at or before `edge`
// ("while start > edge, subtract step"); a start already there is kept.
int64_t step_back_to(int64_t start, int64_t step, int64_t edge);

// Cells start, start + length, ... while their position is below `end`.
Axis forward_while_below(int64_t start, int64_t end, int64_t length, int64_t source);
// Cells start, start - length, ... while their position is above `bound`.
Axis backward_while_above(int64_t start, int64_t bound, int64_t length);
// Cells start, start - length, ... up to and including the first one whose
// position is before `edge`; the cell at `start` is always made.
Axis backward_past(int64_t start, int64_t edge, int64_t length);

// Whether the cut first cell of a phased direction is made when it begins at
// or past the end, as it is by a loop that tests at the end of each cell.
enum class FirstCell { WhileBelowEnd, Always };

// A direction reached by phase: the first cell begins at 0 and shows the
// image from `offset` mod `size` on; the next ones are whole images from
// source 0, made while their position is below `end`.
Axis by_phase(int64_t offset, int64_t size, int64_t end, FirstCell first_cell);

// A far edge for directions whose loops end at the destination's edge by
// themselves: far beyond any position, yet safe to compute with.
inline constexpr int64_t kNoFarEdge = int64_t{1} << 40;

// The cells of `axis` that can show between the origin and `far_edge`, with
// the one next to them on each side (see above). The cut first cell of a
// phased direction begins at 0 and is always kept.
Axis shown_cells(const Axis& axis, int64_t far_edge);

// Transfers the cells of the grid that can show in a destination reaching
// from its origin to `far` (columns, rows), each row's columns in turn. When
// any of those cells does not fit int, nothing is drawn; a grid without
// columns or rows costs nothing.
void draw_grid(HDC destDC, HDC srcDC, const Axis& rows, const Axis& columns, Extent far);

}  // namespace kvrn::background
