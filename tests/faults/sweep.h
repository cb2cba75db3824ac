// SPDX-License-Identifier: MIT
// The fault sweep: an export call is first recorded clean, then made again
// once for every platform call in that record, with just that call failing.
// Each family's test states what the call must leave behind for each failing
// call; the sweep itself checks that every object made was released.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KVRNimage/platform/soft/instrument.h"
#include "tests/support/recorded_calls.h"

namespace kvrn::test {

using soft::Call;
using soft::Op;

// Calls that release what an export made. Made to fail, they would leave an
// object behind whatever the export did, so the sweep does not fail them.
inline bool releases(Op op) {
  return op == Op::GlobalUnlock || op == Op::GlobalFree || op == Op::DeleteObject ||
         op == Op::DeleteDC || op == Op::DestroyWindow;
}

// One failing call: its place in the clean record, its operation, and which
// call of that operation it is (1 for the first).
struct FailurePoint {
  size_t index;
  Op op;
  int nth;
  std::string describe(const std::vector<Call>& clean) const {
    return "failing call " + std::to_string(index) + ": " + soft::to_string(clean[index]);
  }
};

inline std::vector<FailurePoint> failure_points(const std::vector<Call>& clean) {
  std::vector<FailurePoint> points;
  for (size_t i = 0; i < clean.size(); ++i) {
    if (releases(clean[i].op)) continue;
    int nth = 0;
    for (size_t j = 0; j <= i; ++j) nth += clean[j].op == clean[i].op;
    points.push_back({i, clean[i].op, nth});
  }
  return points;
}

// Makes `call` with nothing failing and returns its record.
inline std::vector<Call> record_clean(const std::function<void()>& call) {
  soft::Recorder recorder;
  call();
  return recorder.calls();
}

// Makes `call` with the point's call failing, checks that no object it made
// outlives it, and returns its record.
inline std::vector<Call> record_failing(const FailurePoint& point,
                                        const std::function<void()>& call) {
  const soft::LiveObjects before = soft::live_objects();
  std::vector<Call> calls;
  {
    soft::Recorder recorder;
    soft::fail_nth_call(point.op, point.nth);
    call();
    soft::clear_failures();
    calls = recorder.calls();
  }
  const soft::LiveObjects after = soft::live_objects();
  EXPECT_EQ(after.device_contexts, before.device_contexts);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
  EXPECT_EQ(after.brushes, before.brushes);
  EXPECT_EQ(after.global_blocks, before.global_blocks);
  return calls;
}

// The calls of `calls` after the first `count`.
inline std::vector<Call> after(const std::vector<Call>& calls, size_t count) {
  return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(count, calls.size())), calls.end()};
}

inline bool only_releases(const std::vector<Call>& calls) {
  for (const Call& call : calls) {
    if (!releases(call.op) && call.op != Op::SelectObject) return false;
  }
  return true;
}

}  // namespace kvrn::test
