// Row functions of the plain rule.
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/kernels/rows_scalar.h"

namespace kvrn::kernels {

void plain_run(PXDATA* dest, const PXDATA* src, size_t count, const PlainBlend& blend) {
  scalar_run(dest, src, count, blend);
}

void plain_masked_row(PXDATA* row, const PXDATA* mask, size_t count, const PlainBlend& marked,
                      const PlainBlend& unmarked, bool fill_unmarked) {
  scalar_masked_row(row, mask, count, marked, unmarked, fill_unmarked);
}

}  // namespace kvrn::kernels
