// SPDX-License-Identifier: MIT
// BokashiBitmap2: the buffer blur's rule applied to the bitmap selected into
// a device context, through scan-line transfers. Lines are fetched ahead of
// the line being blurred and written back one by one, so that every line is
// blurred from its neighbours as they were before the call while no more
// than five lines are held: the north copy and the row copy, and a window of
// the current line and the two after it.
#include <algorithm>

#include "KVRNimage/blur/blur_row.h"
#include "KVRNimage/blur/scratch_block.h"
#include "KVRNimage/platform/dib_header.h"

void BokashiBitmap2(HDC dc, int width, int height, float selfWeight) {
  using namespace kvrn::blur;
  const auto bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  ScratchBlock scratch(width, 2);
  if (!scratch.data()) return;
  const ScratchBlock window(width, 3);
  // The scratch is released before the line window on every way out,
  // whichever order the two blocks' destructors run in.
  struct ScratchFirst {
    ScratchBlock& scratch;
    ~ScratchFirst() { scratch.release(); }
  } scratch_first{scratch};
  if (!window.data()) return;
  const Weights weights = blur_weights(selfWeight);
  BITMAPINFO header = kvrn::bottom_up_32bit_header(width, height);

  // line[0] is the line being blurred, line[1] and line[2] the two after it.
  PXDATA* line[3] = {window.data(), window.data() + width,
                     window.data() + static_cast<size_t>(width) * 2};
  if (GetDIBits(dc, bitmap, 0, 2, line[0], &header, DIB_RGB_COLORS) == 0) return;
  if (height <= 0) return;

  RowSequence rows(scratch.data(), width, height, weights);
  for (int i = 0; i < height; ++i) {
    if (i + 2 <= height - 1 &&
        GetDIBits(dc, bitmap, static_cast<UINT>(i + 2), 1, line[2], &header, DIB_RGB_COLORS) == 0)
      return;
    rows.blur(i, line[0], line[1]);
    if (SetDIBits(dc, bitmap, static_cast<UINT>(i), 1, line[0], &header, DIB_RGB_COLORS) == 0)
      break;
    std::rotate(line, line + 1, line + 3);
  }
}
