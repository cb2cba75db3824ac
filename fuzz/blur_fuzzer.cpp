// SPDX-License-Identifier: MIT
// The two blurs. The buffer blur over random sizes and strengths (also
// negative, huge and not-a-number ones) is compared with the blur rule
// written out plainly here, and must write nothing outside the buffer. The
// device-context blur runs over random depths, orientations, sizes that
// disagree with the bitmap, and platform calls made to fail; every object
// it makes must be released, its transfers stay within one fetch and one
// write-back per line, and with nothing failing its lines must be what the
// buffer blur makes of them.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "KVRNimage/platform/dib_header.h"
#include "KVRNimage/platform/soft/instrument.h"
#include "fuzz/support.h"
#include "tests/blur/blur_reference.h"
#include "tests/support/surfaces.h"

namespace {

using kvrn::fuzz::check;
using kvrn::fuzz::GuardedPixels;
using kvrn::soft::Op;

// The blur rule as the tests state it; sizes of 0 or less change nothing.
std::vector<uint32_t> blur_rule(const std::vector<uint32_t>& in, int width, int height,
                                float self_weight) {
  if (width <= 0 || height <= 0) return in;
  return kvrn::test::reference_blur(in, width, height, self_weight);
}

float draw_weight(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange(0, 7)) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return data.ConsumeBool() ? INFINITY : -INFINITY;
    case 2: return data.ConsumeFloatingPointInRange(-1e30f, 1e30f);
    case 3: return data.ConsumeFloatingPointInRange(-4.0f, 4.0f);
    case 4: return data.ConsumeBool() ? 1.0f : 0.0f;
    default: return data.ConsumeFloatingPointInRange(0.0f, 1.0f);
  }
}

uint32_t next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed ^ (seed >> 13);
}

void fuzz_buffer(FuzzedDataProvider& data) {
  const int width = data.ConsumeIntegralInRange(-2, 70);
  const int height = data.ConsumeIntegralInRange(-2, 12);
  const float weight = draw_weight(data);
  uint32_t seed = data.ConsumeIntegral<uint32_t>();
  const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * height : 0;
  GuardedPixels pixels(count);
  for (size_t i = 0; i < count; ++i) pixels[i].value = next(seed);
  const std::vector<uint32_t> before = pixels.values();
  const kvrn::soft::LiveObjects live_before = kvrn::soft::live_objects();
  {
    kvrn::soft::Recorder recorder;
    BokashiBitmap(pixels.data(), width, height, weight);
    check(recorder.calls_of(Op::GlobalAlloc).size() <= 1, "the buffer blur asked for more than one block");
  }
  check(kvrn::soft::live_objects() == live_before, "the buffer blur left its scratch behind");
  check(pixels.guards_intact(), "the buffer blur wrote a guard pixel");
  const std::vector<uint32_t> after = pixels.values();
  for (size_t i = 0; i < count; ++i) {
    check((after[i] ^ before[i]) >> 24 == 0, "the buffer blur changed a reserved byte");
  }
  check(after == blur_rule(before, width, height, weight), "the buffer blur differs from its rule");
}

// The scan lines of a device context's bitmap as 32-bit pixels, bottom line first.
std::vector<uint32_t> scan_lines(HDC dc, int width, int height) {
  BITMAPINFO info = kvrn::bottom_up_32bit_header(width, height);
  std::vector<uint32_t> lines(static_cast<size_t>(width) * height);
  HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
  check(GetDIBits(dc, bitmap, 0, height, lines.data(), &info, DIB_RGB_COLORS) == height,
        "reading the test bitmap");
  return lines;
}

constexpr Op failing_ops[] = {Op::GlobalAlloc, Op::GlobalLock, Op::GetCurrentObject,
                              Op::GetDIBits, Op::SetDIBits};

void fuzz_device_context(FuzzedDataProvider& data) {
  static constexpr int depths[] = {32, 24, 16};
  const int width = data.ConsumeIntegralInRange(1, 40), height = data.ConsumeIntegralInRange(1, 24);
  const int bits = depths[data.ConsumeIntegralInRange(0, 2)];
  const bool top_down = data.ConsumeBool();
  const bool agrees = data.ConsumeIntegralInRange(0, 3) != 0;
  const int declared_w = agrees ? width : data.ConsumeIntegralInRange(-2, width + 4);
  const int declared_h = agrees ? height : data.ConsumeIntegralInRange(-2, height + 4);
  const bool failing = data.ConsumeIntegralInRange(0, 3) == 0;
  const Op failing_op = failing_ops[data.ConsumeIntegralInRange<size_t>(0, std::size(failing_ops) - 1)];
  const int failing_nth = data.ConsumeIntegralInRange(1, 6);
  const float weight = draw_weight(data);
  uint32_t seed = data.ConsumeIntegral<uint32_t>();

  kvrn::test::Surface surface(width, height, bits, top_down);
  check(surface.valid(), "test surface");
  unsigned char* memory = surface.memory();
  for (int i = 0; i < surface.row_bytes() * height; ++i) memory[i] = static_cast<uint8_t>(next(seed));
  const std::vector<uint32_t> before = scan_lines(surface.dc(), width, height);

  const kvrn::soft::LiveObjects live_before = kvrn::soft::live_objects();
  size_t fetches, writes;
  {
    kvrn::soft::Recorder recorder;
    if (failing) kvrn::soft::fail_nth_call(failing_op, failing_nth);
    BokashiBitmap2(surface.dc(), declared_w, declared_h, weight);
    kvrn::soft::clear_failures();
    fetches = recorder.calls_of(Op::GetDIBits).size();
    writes = recorder.calls_of(Op::SetDIBits).size();
  }
  check(kvrn::soft::live_objects() == live_before, "the device-context blur left an object behind");
  check(kvrn::fuzz::slack_untouched(surface.memory(), static_cast<size_t>(surface.row_bytes()) * height),
        "the device-context blur wrote past the bitmap's last row");
  const size_t lines = declared_h > 0 ? static_cast<size_t>(declared_h) : 0;
  check(fetches <= lines + 1 && writes <= lines, "more transfers than lines");
  // 16-bit lines lose bits on the way back; the other depths keep every colour bit.
  if (agrees && !failing && bits != 16) {
    std::vector<uint32_t> expected = blur_rule(before, width, height, weight);
    std::vector<uint32_t> after = scan_lines(surface.dc(), width, height);
    if (bits == 24) {
      for (uint32_t& pixel : expected) pixel &= 0x00FFFFFFu;
      for (uint32_t& pixel : after) pixel &= 0x00FFFFFFu;
    }
    check(after == expected, "the device-context blur differs from the buffer blur");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  if (data.ConsumeBool()) {
    fuzz_buffer(data);
  } else {
    fuzz_device_context(data);
  }
  return 0;
}
