// SPDX-License-Identifier: MIT
// Expected platform calls of the background placements, written the way the
// software platform records them, and a runner that records one placement.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/soft/instrument.h"
#include "tests/support/recorded_calls.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {

using soft::Call;
using soft::Op;
using Calls = std::vector<Call>;

constexpr unsigned long kColor = 0x00123456;

inline Calls operator+(Calls first, const Calls& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

inline Calls blt(int64_t x, int64_t y, int64_t width, int64_t height, int64_t src_x,
                 int64_t src_y) {
  return {{Op::BitBlt, {x, y, width, height, src_x, src_y, SRCCOPY}}};
}

// One colour fill: brush made, rectangle filled, brush deleted.
inline Calls fill(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {{Op::CreateSolidBrush, {kColor}},
          {Op::FillRect, {left, top, right, bottom, kColor}},
          {Op::DeleteObject, {}}};
}

inline Calls client_rect(int times = 1) { return Calls(times, Call{Op::GetClientRect, {}}); }
// What a placement asks of its destination before it cuts a direction with
// many cells outside the destination to those that can show.
inline Calls reach() {
  return {{Op::GetObjectType, {}},
          {Op::GetGraphicsMode, {}},
          {Op::GetMapMode, {}},
          {Op::GetClipBox, {}}};
}
inline Calls vs() { return {{Op::GetSystemMetrics, {SM_CXVSCROLL}}}; }
inline Calls hs() { return {{Op::GetSystemMetrics, {SM_CYHSCROLL}}}; }

// Whole-tile transfers from (0, 0), rows outer, columns inner, in the order given.
inline Calls tiles(std::initializer_list<int64_t> rows, std::initializer_list<int64_t> columns,
                   int64_t width, int64_t height) {
  Calls calls;
  for (int64_t row : rows) {
    for (int64_t column : columns) calls = calls + blt(column, row, width, height, 0, 0);
  }
  return calls;
}

// This thread's scroll bars vs wide and hs high while the object lives, the
// platform's defaults again after.
class ScrollBars {
 public:
  ScrollBars(int vs, int hs) { set(vs, hs); }
  ~ScrollBars() { soft::clear_system_metrics(); }
  ScrollBars(const ScrollBars&) = delete;
  ScrollBars& operator=(const ScrollBars&) = delete;
  void set(int vs, int hs) {
    soft::set_system_metric(SM_CXVSCROLL, vs);
    soft::set_system_metric(SM_CYHSCROLL, hs);
  }
};

// Runs `paint` with the recorder on, after the surfaces and windows it uses
// are made, and returns what it called.
inline Calls record(const std::function<void()>& paint) {
  soft::Recorder recorder;
  paint();
  return recorder.calls();
}

}  // namespace kvrn::test
