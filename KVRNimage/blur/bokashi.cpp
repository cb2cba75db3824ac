// BokashiBitmap: the 3 x 3 blur of a pixel buffer, in place, in one pass.
//
// The buffer itself still holds input values from the current row on, so
// the only copies needed are of the row being rewritten and of the row
// before it (the north copy), kept in a scratch block of two rows.
#include <cstring>
#include <utility>

#include "KVRNimage/blur/blur_row.h"
#include "KVRNimage/blur/scratch_block.h"

void BokashiBitmap(PXDATA* pixels, int width, int height, float selfWeight) {
  using namespace kvrn::blur;
  if (width <= 0 || height <= 0) return;
  const ScratchBlock scratch(width, 2);
  if (!scratch.data()) return;
  const Weights weights = blur_weights(selfWeight);

  // The two halves of the scratch take turns as north copy and row copy, so
  // that the copy of row i serves as the north copy of row i + 1 as it is.
  PXDATA* north = scratch.data();
  PXDATA* row = scratch.data() + width;
  const size_t row_bytes = static_cast<size_t>(width) * sizeof(PXDATA);
  for (int i = 0; i < height; ++i) {
    PXDATA* buffer_row = pixels + static_cast<size_t>(i) * width;
    std::memcpy(row, buffer_row, row_bytes);
    const bool last = i == height - 1;
    const RowInputs in{north, row, last ? nullptr : buffer_row + width, i == 0, last};
    blur_row(buffer_row, in, width, weights);
    std::swap(north, row);
  }
}
