// SPDX-License-Identifier: MIT
// The eight pixel kernels over random areas, strides, levels, colours and
// masks, each compared with the per-pixel rule the tests state plainly: the
// whole buffer must equal the rule's result (so nothing outside the area is
// written), the mask and a FeedIn source are never written, and the guard
// pixels around every buffer stay intact, and no platform call is made.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "KVRNimage/platform/soft/instrument.h"
#include "fuzz/support.h"
#include "tests/kernels/blend_reference.h"

namespace {

using kvrn::fuzz::check;
using kvrn::fuzz::GuardedPixels;

uint32_t blend(bool mmx, uint32_t pixel, int level, uint32_t color) {
  return mmx ? kvrn::test::mmx_reference(pixel, level, color)
             : kvrn::test::plain_reference(pixel, pixel, level, color);
}

void fill_random(FuzzedDataProvider& data, GuardedPixels& pixels) {
  const uint32_t seed = data.ConsumeIntegral<uint32_t>();
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i].value = seed * static_cast<uint32_t>(i * 2654435761u + 1) ^ static_cast<uint32_t>(i);
  }
}

// An area that the caller keeps inside its buffer: rows endRow - height ..
// endRow - 1 of a buffer of `rows` rows, `stride` apart.
struct Area {
  int width, height, stride, endRow, rows;
};
Area draw_area(FuzzedDataProvider& data) {
  Area a{};
  a.width = data.ConsumeIntegralInRange(-3, 40);
  a.height = data.ConsumeIntegralInRange(-3, 12);
  a.stride = (a.width > 0 ? a.width : 0) + data.ConsumeIntegralInRange(0, 5);
  a.endRow = (a.height > 0 ? a.height : 0) + data.ConsumeIntegralInRange(0, 4);
  a.rows = a.endRow + data.ConsumeIntegralInRange(0, 3);
  if (a.stride == 0) a.stride = 1;
  return a;
}
size_t pixel_count(const Area& a) { return static_cast<size_t>(a.stride) * a.rows; }
bool in_area(const Area& a, size_t element, size_t& column, size_t& area_row) {
  if (a.width <= 0 || a.height <= 0) return false;
  size_t row = element / a.stride;
  column = element % a.stride;
  if (column >= static_cast<size_t>(a.width)) return false;
  if (row < static_cast<size_t>(a.endRow - a.height) || row >= static_cast<size_t>(a.endRow)) {
    return false;
  }
  area_row = row - (a.endRow - a.height);
  return true;
}

void fuzz_fill(FuzzedDataProvider& data, bool mmx) {
  const Area a = draw_area(data);
  const int level = data.ConsumeIntegralInRange(0, 100);
  const uint32_t color = data.ConsumeIntegral<uint32_t>();
  GuardedPixels pixels(pixel_count(a));
  fill_random(data, pixels);
  const std::vector<uint32_t> before = pixels.values();
  (mmx ? DrawSemiTrans_subMMX : DrawSemiTrans_subNormal)(pixels.data(), a.width, a.height,
                                                         a.stride, a.endRow, level, color);
  check(pixels.guards_intact(), "fill wrote a guard pixel");
  const std::vector<uint32_t> after = pixels.values();
  for (size_t i = 0; i < after.size(); ++i) {
    size_t column, row;
    uint32_t expected = in_area(a, i, column, row) ? blend(mmx, before[i], level, color) : before[i];
    check(after[i] == expected, "fill differs from the blend rule");
  }
}

void fuzz_masked_fill(FuzzedDataProvider& data, bool mmx) {
  const Area a = draw_area(data);
  Area m = a;
  m.stride = (a.width > 0 ? a.width : 0) + data.ConsumeIntegralInRange(0, 5);
  if (m.stride == 0) m.stride = 1;
  m.endRow = (a.height > 0 ? a.height : 0) + data.ConsumeIntegralInRange(0, 4);
  m.rows = m.endRow + data.ConsumeIntegralInRange(0, 3);
  const int level = data.ConsumeIntegralInRange(0, 100);
  const uint32_t marked = data.ConsumeIntegral<uint32_t>();
  const uint32_t unmarked = data.ConsumeIntegral<uint32_t>();
  const int fill_unmarked = data.ConsumeBool() ? 0 : data.ConsumeIntegral<int>();
  GuardedPixels pixels(pixel_count(a));
  GuardedPixels mask(pixel_count(m));
  fill_random(data, pixels);
  fill_random(data, mask);
  // Clear the red byte of about half the mask pixels, so both kinds occur.
  for (size_t i = 0; i < mask.size(); ++i) {
    if ((mask[i].value >> 3) & 1) mask[i].value &= 0xFF00FFFFu;
  }
  const std::vector<uint32_t> before = pixels.values();
  const std::vector<uint32_t> mask_before = mask.values();
  (mmx ? DrawSemiTransMJump_subMMX : DrawSemiTransMJump_subNormal)(
      pixels.data(), mask.data(), a.width, a.height, a.stride, a.endRow, m.stride, m.endRow, level,
      marked, unmarked, fill_unmarked);
  check(pixels.guards_intact() && mask.guards_intact(), "masked fill wrote a guard pixel");
  check(mask.values() == mask_before, "masked fill wrote the mask");
  const std::vector<uint32_t> after = pixels.values();
  for (size_t i = 0; i < after.size(); ++i) {
    size_t column, row;
    uint32_t expected = before[i];
    if (in_area(a, i, column, row)) {
      size_t mask_element = (m.endRow - a.height + row) * static_cast<size_t>(m.stride) + column;
      bool is_marked = (mask_before[mask_element] >> 16) & 0xFF;
      if (is_marked) {
        expected = blend(mmx, before[i], level, marked);
      } else if (fill_unmarked) {
        expected = blend(mmx, before[i], level, unmarked);
      }
    }
    check(after[i] == expected, "masked fill differs from the blend rule");
  }
}

void fuzz_fade(FuzzedDataProvider& data, bool mmx, bool feed_in) {
  const int count = data.ConsumeIntegralInRange(-3, 300);
  const int level = data.ConsumeIntegralInRange(0, 100);
  const uint32_t color = data.ConsumeIntegral<uint32_t>();
  const bool in_place = feed_in && data.ConsumeBool();
  const size_t size = static_cast<size_t>(count > 0 ? count : 0);
  GuardedPixels dest(size);
  GuardedPixels src(size);
  fill_random(data, dest);
  fill_random(data, src);
  const std::vector<uint32_t> dest_before = dest.values();
  const std::vector<uint32_t> src_before = in_place ? dest_before : src.values();
  if (feed_in) {
    PXDATA* from = in_place ? dest.data() : src.data();
    (mmx ? FeedInMMX : FeedInNormal)(dest.data(), from, count, level, color);
  } else {
    (mmx ? FeedOutMMX : FeedOutNormal)(dest.data(), count, level, color);
  }
  check(dest.guards_intact() && src.guards_intact(), "fade wrote a guard pixel");
  if (feed_in && !in_place) check(src.values() == src_before, "FeedIn wrote its source");
  const std::vector<uint32_t> after = dest.values();
  for (size_t i = 0; i < size; ++i) {
    uint32_t expected;
    if (!feed_in) {
      expected = blend(mmx, dest_before[i], level, color);
    } else if (mmx) {
      expected = kvrn::test::mmx_reference(src_before[i], level, color);
    } else {
      // FeedInNormal writes bytes 0-2 only: the destination keeps its byte 3.
      expected = kvrn::test::plain_reference(src_before[i], dest_before[i], level, color);
    }
    check(after[i] == expected, "fade differs from the blend rule");
  }
}

// An MMX kernel must empty the MMX state on every way out: otherwise the
// x87 registers it shares are left full and x87 arithmetic gives NaN.
void check_x87_usable() {
  volatile long double x = 1.5L;
  volatile long double y = x * 3.0L;
  check(y == 4.5L, "an MMX kernel left the MMX state set");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const bool mmx = data.ConsumeBool();
  // The kernels work on the caller's memory alone: no platform call at all.
  kvrn::soft::Recorder recorder;
  switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: fuzz_fill(data, mmx); break;
    case 1: fuzz_masked_fill(data, mmx); break;
    case 2: fuzz_fade(data, mmx, true); break;
    case 3: fuzz_fade(data, mmx, false); break;
  }
  check_x87_usable();
  check(recorder.calls().empty(), "a kernel called the platform");
  return 0;
}
