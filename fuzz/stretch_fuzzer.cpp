// SPDX-License-Identifier: MIT
// The two stretches over random sizes, depths and orientations of both
// surfaces, sizes that disagree with the bitmaps, and platform calls made to
// fail. Besides what the sanitizers catch (a write past a bitmap's memory is
// a heap overflow): every object made is released, a 0 result of
// OrgStretchBlt leaves the destination untouched, the second stretch never
// writes its source, the platform calls stay bounded by the destination's
// rows, and where the second stretch runs the kernel on a picture that the
// first does not pre-blur, both give the same pixels.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KVRNimage/platform/soft/instrument.h"
#include "fuzz/support.h"
#include "tests/support/surfaces.h"

namespace {

using kvrn::fuzz::check;
using kvrn::soft::Op;
using kvrn::test::Surface;

constexpr Op failing_ops[] = {Op::GlobalAlloc,      Op::GlobalLock, Op::CreateCompatibleDC,
                              Op::CreateDIBSection, Op::SelectObject, Op::GetCurrentObject,
                              Op::GetObjectA,       Op::BitBlt,     Op::GetDIBits,
                              Op::StretchBlt,       Op::SetStretchBltMode};

std::vector<uint8_t> bytes_of(Surface& surface) {
  const size_t size = static_cast<size_t>(surface.row_bytes()) * surface.height();
  return {surface.memory(), surface.memory() + size};
}

struct Side {
  int width, height, bits;
  bool top_down;
};

Side draw_side(FuzzedDataProvider& data, bool any_depth) {
  static constexpr int depths[] = {32, 24, 16};
  Side side{};
  side.width = data.ConsumeIntegralInRange(1, 40);
  side.height = data.ConsumeIntegralInRange(1, 40);
  side.bits = any_depth || data.ConsumeIntegralInRange(0, 7) == 0 ? depths[data.ConsumeIntegralInRange(0, 2)] : 32;
  side.top_down = data.ConsumeBool();
  return side;
}

// A declared size: mostly the bitmap's own, sometimes off by a little, zero or negative.
int declared(FuzzedDataProvider& data, int actual, bool& agrees) {
  if (data.ConsumeIntegralInRange(0, 5) != 0) return actual;
  const int size = data.ConsumeIntegralInRange(-2, actual + 3);
  agrees = agrees && size == actual;
  return size;
}

std::unique_ptr<Surface> make(const Side& side, uint32_t seed) {
  auto surface = std::make_unique<Surface>(side.width, side.height, side.bits, side.top_down);
  check(surface->valid(), "test surface");
  unsigned char* memory = surface->memory();
  const size_t size = static_cast<size_t>(surface->row_bytes()) * side.height;
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    memory[i] = static_cast<uint8_t>(seed >> 24);
  }
  return surface;
}

using Stretch = int (*)(HDC, int, int, HDC, int, int);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const bool second = data.ConsumeBool();
  const Stretch stretch = second ? OrgStretchBlt2 : OrgStretchBlt;
  const Side src_side = draw_side(data, true);
  const Side dest_side = draw_side(data, false);
  bool agrees = true;
  const int src_w = declared(data, src_side.width, agrees);
  const int src_h = declared(data, src_side.height, agrees);
  const int dest_w = declared(data, dest_side.width, agrees);
  const int dest_h = declared(data, dest_side.height, agrees);
  const bool failing = data.ConsumeIntegralInRange(0, 3) == 0;
  const Op failing_op = failing_ops[data.ConsumeIntegralInRange<size_t>(0, std::size(failing_ops) - 1)];
  const int failing_nth = data.ConsumeIntegralInRange(1, 8);
  const uint32_t seed = data.ConsumeIntegral<uint32_t>();

  auto side_text = [](const Side& side, int w, int h) {
    return std::to_string(side.width) + " x " + std::to_string(side.height) + " " +
           std::to_string(side.bits) + "-bit " + (side.top_down ? "top-down" : "bottom-up") +
           " declared " + std::to_string(w) + " x " + std::to_string(h);
  };
  kvrn::fuzz::context() = std::string(second ? "OrgStretchBlt2" : "OrgStretchBlt") +
                          ", source " + side_text(src_side, src_w, src_h) + ", destination " +
                          side_text(dest_side, dest_w, dest_h) +
                          (failing ? ", failing call " + std::to_string(failing_nth) + " of " +
                                         kvrn::soft::op_name(failing_op)
                                   : std::string());
  auto src = make(src_side, seed);
  auto dest = make(dest_side, seed ^ 0x9E3779B9u);
  const std::vector<uint8_t> src_before = bytes_of(*src), dest_before = bytes_of(*dest);

  const kvrn::soft::LiveObjects live_before = kvrn::soft::live_objects();
  int result;
  size_t calls, fetches;
  {
    kvrn::soft::Recorder recorder;
    if (failing) kvrn::soft::fail_nth_call(failing_op, failing_nth);
    result = stretch(dest->dc(), dest_w, dest_h, src->dc(), src_w, src_h);
    kvrn::soft::clear_failures();
    calls = recorder.calls().size();
    fetches = recorder.calls_of(Op::GetDIBits).size();
  }
  check(kvrn::soft::live_objects() == live_before, "a stretch left an object behind");
  for (Surface* surface : {src.get(), dest.get()}) {
    const size_t pixel_bytes = static_cast<size_t>(surface->row_bytes()) * surface->height();
    check(kvrn::fuzz::slack_untouched(surface->memory(), pixel_bytes),
          "a stretch wrote past a bitmap's last row");
  }
  check(result == 0 || result == 1, "a stretch result other than 0 or 1");
  if (result == 0 && !second) check(bytes_of(*dest) == dest_before, "OrgStretchBlt failed after writing");
  if (second) check(bytes_of(*src) == src_before, "OrgStretchBlt2 wrote its source");
  // One fetch per destination row at most, besides the first.
  check(fetches <= static_cast<size_t>(dest_h > 0 ? dest_h : 0) + 1, "fetches beyond one a row");
  check(calls <= 24 + fetches, "more platform calls than the stretch needs");

  // Where the second stretch enlarges with its kernel and the first would not
  // pre-blur, both draw the same pixels from a picture that reads the same
  // both ways: a bottom-up 32-bit source, or any other depth (the first
  // stretch copies that into a bottom-up section first).
  const float scale_x = static_cast<float>(src_w) / static_cast<float>(dest_w);
  const float scale_y = static_cast<float>(src_h) / static_cast<float>(dest_h);
  const bool kernel_in_second = (dest_w > src_w || dest_h > src_h);
  const bool pre_blur = (scale_x > scale_y ? scale_x : scale_y) > 2.001f;
  if (agrees && !failing && kernel_in_second && !pre_blur && dest_side.bits == 32 &&
      (!src_side.top_down || src_side.bits != 32)) {
    auto other_src = make(src_side, seed);
    auto other_dest = make(dest_side, seed ^ 0x9E3779B9u);
    const Stretch other = second ? OrgStretchBlt : OrgStretchBlt2;
    check(other(other_dest->dc(), dest_w, dest_h, other_src->dc(), src_w, src_h) == result,
          "the two stretches disagree on the result");
    // Only the rows both were asked for: destHeight rows of destWidth pixels
    // from the start of the destination's memory.
    const size_t drawn = static_cast<size_t>(dest_w) * dest_h * 4;
    check(std::memcmp(dest->memory(), other_dest->memory(), drawn) == 0,
          "the two stretches draw different pixels");
  }
  return 0;
}
