// SPDX-License-Identifier: MIT
// Tile grids: the cells of each direction, found by stepping whole cells from
// an anchored copy, and their transfer, rows outer, columns inner.
//
// The stepping loops of the placements ("while y > 0, subtract h") are
// computed here in one division each, and every cell they make is made, in
// their order, as long as the cells that lie wholly outside the destination
// (ending at or before its origin, or beginning at or past its far edge) are
// few: those still show on a device context whose origin was moved, in a
// bitmap larger than the destination, and in a metafile. Only a direction
// with more of them than that, which a far view offset, area or canvas gives,
// asks the destination what drawing on it can reach, and is cut to the cells
// that meet that, plus the nearest one on each side. So a call costs a
// bounded number of cells more than can show, however far the rectangles
// reach, and no pixel differs from the loops'.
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
  // Cells in all, the cut first cell included.
  int64_t size() const { return (lead ? 1 : 0) + count; }
  bool empty() const { return size() == 0; }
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

// Transfers the cells of the grid, each row's columns in turn, for a
// destination reaching from its origin to `far` (columns, rows): every cell,
// unless a direction has more than a few cells wholly outside that (see
// above). When any cell to be made does not fit int, nothing is drawn; a grid
// without columns or rows costs nothing.
void draw_grid(HDC destDC, HDC srcDC, const Axis& rows, const Axis& columns, Extent far);

}  // namespace kvrn::background
