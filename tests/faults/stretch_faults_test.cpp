// SPDX-License-Identifier: MIT
// The two stretches with each platform call failing in turn: the result, the
// destination rows drawn and left untouched, the source, and that every
// object made was released.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/faults/sweep.h"
#include "tests/support/random.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {
namespace {

struct Scenario {
  const char* name;
  bool second;  // OrgStretchBlt2
  int src_w, src_h, src_bits, dest_w, dest_h;
};

const Scenario scenarios[] = {
    {"OrgStretchBlt equal sizes", false, 6, 5, 32, 6, 5},
    {"OrgStretchBlt 24-bit source enlarged", false, 6, 5, 24, 9, 7},
    {"OrgStretchBlt 32-bit source reduced 3:1", false, 12, 9, 32, 4, 3},
    {"OrgStretchBlt2 equal sizes", true, 6, 5, 32, 6, 5},
    {"OrgStretchBlt2 reduced", true, 8, 8, 32, 4, 3},
    {"OrgStretchBlt2 16-bit source of 9 lines to 10 rows", true, 4, 9, 16, 6, 10},
    {"OrgStretchBlt2 widened, 12 lines to 4 rows", true, 3, 12, 24, 7, 4},
};

struct Scene {
  explicit Scene(const Scenario& s) : source(s.src_w, s.src_h, s.src_bits), dest(s.dest_w, s.dest_h) {
    Random random(7);
    unsigned char* bytes = source.memory();
    for (int i = 0; i < source.row_bytes() * s.src_h; ++i) bytes[i] = static_cast<unsigned char>(random.word());
    for (int i = 0; i < s.dest_w * s.dest_h; ++i) dest.pixels()[i].value = 0x5A5A5A5Au;
  }
  std::vector<uint8_t> source_bytes() {
    return {source.memory(), source.memory() + source.row_bytes() * source.height()};
  }
  // Destination rows in memory order, each destWidth pixels.
  std::vector<uint32_t> row(int y) {
    std::vector<uint32_t> out;
    for (int x = 0; x < dest.width(); ++x) out.push_back(dest.at(x, y));
    return out;
  }
  Surface source, dest;
};

int stretch(const Scenario& s, Scene& scene) {
  return (s.second ? OrgStretchBlt2 : OrgStretchBlt)(scene.dest.dc(), s.dest_w, s.dest_h,
                                                     scene.source.dc(), s.src_w, s.src_h);
}

// The destination row at which the second stretch's band first needs scan
// line `line`: the first row whose band, ry - 2 .. ry + 2 within the source,
// reaches it. The fetch that brings it is made before that row is drawn.
int row_needing_line(const Scenario& s, int64_t line) {
  const float scale_y = static_cast<float>(s.src_h) / static_cast<float>(s.dest_h);
  for (int y = 0; y < s.dest_h; ++y) {
    int ry = static_cast<int>((static_cast<float>(y) + 0.5f) * scale_y);
    if (ry >= s.src_h) ry = s.src_h - 1;
    if (std::min(ry + 2, s.src_h - 1) >= line) return y;
  }
  return s.dest_h;
}

// What a call with `point` failing leaves: its result, and the destination
// rows below `drawn` as the clean call drew them with the rest untouched, or
// every row black (a copy of the source that could not be made in full).
struct Expected {
  int result;
  int drawn;  // -1: drawn, but not as the clean call drew it
  bool black = false;
  bool source_kept = true;
};

Expected expected_for(const Scenario& s, const FailurePoint& point, const std::vector<Call>& clean) {
  const bool equal = s.src_w == s.dest_w && s.src_h == s.dest_h;
  const bool halftone = s.second && !equal && s.dest_w <= s.src_w && s.dest_h <= s.src_h;
  switch (point.op) {
    case Op::BitBlt:
      // The equal-size copy reports 1 whatever it did; the temporary copy's
      // failure leaves the section black, and the kernel draws that.
      return equal ? Expected{1, 0} : Expected{1, s.dest_h, true, false};
    case Op::SelectObject:
      // Selecting the section in failed: the copy went elsewhere, the
      // section stays black. Selecting the previous bitmap back changes nothing.
      return point.nth == 1 ? Expected{1, s.dest_h, true} : Expected{1, s.dest_h, false, false};
    case Op::StretchBlt:
      return {1, 0};
    case Op::SetStretchBltMode:
    case Op::SetBrushOrgEx:
    case Op::GdiFlush:
      return {1, halftone ? -1 : s.dest_h, false, false};  // halftone: drawn in another mode
    case Op::GetDIBits:
      return {0, row_needing_line(s, clean[point.index].args[0])};
    case Op::GlobalAlloc:
    case Op::GlobalLock:
      // The first stretch's only scratch is the pre-blur's: without it the
      // source is drawn unblurred, and stays as it was.
      if (!s.second) return {1, -1};
      return {0, 0};
    default:  // no scratch, no temporary surface, no bitmap or description
      return {0, 0};
  }
}

TEST(FaultSweep, StretchesReportAFailureWithNothingWrittenPastIt) {
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    Scene clean_scene(s);
    Scene original(s);
    int clean_result = 0;
    const std::vector<Call> clean = record_clean([&] { clean_result = stretch(s, clean_scene); });
    ASSERT_EQ(clean_result, 1);
    const auto points = failure_points(clean);
    ASSERT_FALSE(points.empty());
    for (const FailurePoint& point : points) {
      SCOPED_TRACE(point.describe(clean));
      Scene scene(s);
      int result = -1;
      record_failing(point, [&] { result = stretch(s, scene); });
      const Expected expected = expected_for(s, point, clean);
      EXPECT_EQ(result, expected.result);
      if (expected.source_kept || s.second) {
        EXPECT_EQ(scene.source_bytes(), original.source_bytes());
      }
      if (expected.drawn < 0) continue;
      for (int y = 0; y < s.dest_h; ++y) {
        std::vector<uint32_t> want = y < expected.drawn ? clean_scene.row(y) : original.row(y);
        if (expected.black) std::ranges::fill(want, 0u);
        EXPECT_EQ(scene.row(y), want) << "row " << y;
      }
    }
  }
}

}  // namespace
}  // namespace kvrn::test
