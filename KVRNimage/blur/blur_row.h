// SPDX-License-Identifier: MIT
// One row of the blur: the rule of blur_rule.h applied to every pixel of a
// row, with a vector path for the interior columns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KVRNimage/blur/blur_rule.h"
#include "KVRNimage/simd/path.h"

namespace kvrn::blur {

// Writes the blurred values of `in.row` (width pixels) into `out`. The input
// rows hold input values and are only read; `out` must not overlap them.
void blur_row(PXDATA* out, const RowInputs& in, int width, Weights weights);

// The vector path the rows take in this build.
simd::Path blur_row_path();

// Rows 0 .. height - 1 blurred in order, in place, with the two rows of
// scratch (width * 2 pixels): the north copy (the input values of the row
// before the rows being blurred) and the copy that becomes the next north
// copy (of the row blurred alone, or of the second row of a pass). The row
// after them must still hold input values when they are blurred.
class RowSequence {
 public:
  RowSequence(PXDATA* scratch, int width, int height, Weights weights)
      : north_(scratch), copy_(scratch + width), width_(width), height_(height),
        weights_(weights) {}

  // Blurs row i, held in `line`; `next` is row i + 1 (unused for the last row).
  void blur(int i, PXDATA* line, const PXDATA* next);
  // Blurs rows i and i + 1, held in `line` and `next`, in one pass; `after`
  // is row i + 2, so neither is the last row. It reads the middle rows once
  // for both, and copies only row i + 1.
  void blur_two(int i, PXDATA* line, PXDATA* next, const PXDATA* after);

 private:
  PXDATA* north_;
  PXDATA* copy_;
  int width_, height_;
  Weights weights_;
};

}  // namespace kvrn::blur
