// SPDX-License-Identifier: MIT
// BokashiBitmap: the 3 x 3 blur of a pixel buffer, in place, in one pass.
//
// The buffer itself still holds input values from the current row on. Rows
// are blurred two at a time while both have a row after them: a pass reads
// its rows in place, ahead of what it writes, and copies only its second
// row, the next pass's north copy. The rows left are blurred one at a time,
// each with a copy of its own. Both copies fit a scratch block of two rows.
#include "KVRNimage/blur/blur_row.h"
#include "KVRNimage/blur/scratch_block.h"

void BokashiBitmap(PXDATA* pixels, int width, int height, float selfWeight) {
  using namespace kvrn::blur;
  if (width <= 0 || height <= 0) return;
  const ScratchBlock scratch(width, 2);
  if (!scratch.data()) return;
  RowSequence rows(scratch.data(), width, height, blur_weights(selfWeight));
  const auto row = [pixels, width](int i) { return pixels + static_cast<size_t>(i) * width; };
  int i = 0;
  for (; i + 2 < height; i += 2) rows.blur_two(i, row(i), row(i + 1), row(i + 2));
  for (; i < height; ++i) rows.blur(i, row(i), row(i) + width);
}
