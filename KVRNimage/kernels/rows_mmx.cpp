// Row functions of the MMX rule.
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/kernels/rows_scalar.h"

namespace kvrn::kernels {

void mmx_run(PXDATA* dest, const PXDATA* src, size_t count, const MmxBlend& blend) {
  scalar_run(dest, src, count, blend);
}

void mmx_masked_row(PXDATA* row, const PXDATA* mask, size_t count, const MmxBlend& marked,
                    const MmxBlend& unmarked, bool fill_unmarked) {
  scalar_masked_row(row, mask, count, marked, unmarked, fill_unmarked);
}

}  // namespace kvrn::kernels
