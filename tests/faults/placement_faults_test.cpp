// SPDX-License-Identifier: MIT
// The 21 background placements with each platform call failing in turn. No
// placement tests a platform result: a failing transfer or fill costs just
// that call's pixels, the rest of the sequence is made as without the
// failure, and a failing brush leaves only the fill undone.
#include <gtest/gtest.h>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/faults/sweep.h"
#include "tests/concurrency/placement_scene.h"

namespace kvrn::test {
namespace {

// Makes the fills and transfers of `calls` on a fresh scene's destination.
std::vector<uint32_t> replay(const std::vector<Call>& calls) {
  Scene scene;
  for (const Call& call : calls) {
    const auto& a = call.args;
    if (call.op == Op::FillRect && a[4] >= 0) {
      const RECT rect{LONG(a[0]), LONG(a[1]), LONG(a[2]), LONG(a[3])};
      HBRUSH brush = CreateSolidBrush(COLORREF(a[4]));
      FillRect(scene.dest.dc(), &rect, brush);
      DeleteObject(brush);
    } else if (call.op == Op::BitBlt) {
      BitBlt(scene.dest.dc(), int(a[0]), int(a[1]), int(a[2]), int(a[3]), scene.image_surface.dc(),
             int(a[4]), int(a[5]), DWORD(a[6]));
    }
  }
  return scene.pixels();
}

class PlacementFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    soft::set_system_metric(SM_CXVSCROLL, 3);
    soft::set_system_metric(SM_CYHSCROLL, 3);
  }
  void TearDown() override { soft::clear_system_metrics(); }
};

TEST_F(PlacementFaults, AFailingCallCostsOnlyItsOwnPixelsAndEveryObjectIsReleased) {
  for (const Placement& placement : placements) {
    SCOPED_TRACE(placement.name);
    Scene clean_scene;
    const std::vector<Call> clean = record_clean([&] { placement.paint(clean_scene); });
    ASSERT_EQ(replay(clean), clean_scene.pixels()) << "the record must tell all the placement drew";

    for (const FailurePoint& point : failure_points(clean)) {
      SCOPED_TRACE(point.describe(clean));
      Scene scene;
      const std::vector<Call> calls = record_failing(point, [&] { placement.paint(scene); });
      if (point.op == Op::GetSystemMetrics) {
        // A failing metric query gives 0: the call goes on as with a
        // scroll bar of 0 pixels.
        soft::set_system_metric(static_cast<int>(clean[point.index].args[0]), 0);
        Scene without_bar;
        EXPECT_EQ(calls, record_clean([&] { placement.paint(without_bar); }));
        EXPECT_EQ(scene.pixels(), without_bar.pixels());
        SetUp();
        continue;
      }
      if (point.op != Op::BitBlt && point.op != Op::FillRect && point.op != Op::CreateSolidBrush) {
        continue;  // a failing window query: what follows is the implementer's choice
      }
      // The same sequence, with the failing call's effect gone: a fill
      // without a brush is a fill of nothing.
      std::vector<Call> expected = clean;
      if (point.op == Op::CreateSolidBrush) {
        for (Call& call : expected) {
          if (call.op == Op::FillRect) call.args[4] = -1;
        }
      }
      EXPECT_EQ(calls, expected);
      std::vector<Call> drawn = expected;
      drawn.erase(drawn.begin() + static_cast<std::ptrdiff_t>(point.index));
      EXPECT_EQ(scene.pixels(), replay(drawn));
    }
  }
}

}  // namespace
}  // namespace kvrn::test
