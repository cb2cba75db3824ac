// SPDX-License-Identifier: MIT
// Test instruments of the software platform; for tests only, never used by
// the library itself. They let a test see which platform calls an export
// made, make a chosen call fail, and check that every object a call made was
// released. The record and the failures belong to the calling thread, so
// tests on different threads do not disturb one another; the counts of live
// objects are process-wide.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <vector>

namespace kvrn::soft {

enum class Op {
  GlobalAlloc,
  GlobalLock,
  GlobalUnlock,
  GlobalFree,
  CreateCompatibleDC,
  DeleteDC,
  CreateDIBSection,
  CreateCompatibleBitmap,
  SelectObject,
  GetCurrentObject,
  GetObjectA,
  GetObjectType,
  GetClipBox,
  GetMapMode,
  GetGraphicsMode,
  DeleteObject,
  BitBlt,
  SetStretchBltMode,
  SetBrushOrgEx,
  StretchBlt,
  GetDIBits,
  SetDIBits,
  CreateSolidBrush,
  GdiFlush,
  CreateWindowExA,
  DestroyWindow,
  GetClientRect,
  GetWindowRect,
  ScreenToClient,
  ClientToScreen,
  FillRect,
  GetSystemMetrics,
};

const char* op_name(Op op);

// One platform call: the operation and its integer arguments in the order of
// the signature. Handles and output pointers are left out; a RECT or POINT
// passed in is given as its fields as they were on entry. The arguments
// recorded per operation:
//   GlobalAlloc {flags, bytes}            CreateDIBSection {biWidth, biHeight, biBitCount, usage}
//   CreateCompatibleBitmap {width, height} GetCurrentObject {type}   GetObjectA {size}
//   BitBlt {x, y, width, height, srcX, srcY, rop}
//   StretchBlt {x, y, width, height, srcX, srcY, srcWidth, srcHeight, rop}
//   SetStretchBltMode {mode}   SetBrushOrgEx {x, y}   CreateSolidBrush {color}
//   GetDIBits, SetDIBits {start, lines, biWidth, biHeight, biBitCount, usage}
//   FillRect {left, top, right, bottom, the brush's colour (-1 for no brush)}
//   CreateWindowExA {style, x, y, width, height}   ScreenToClient, ClientToScreen {x, y}
//   GetSystemMetrics {index}   every other operation {}
struct Call {
  Op op;
  std::vector<int64_t> args;
  bool operator==(const Call&) const = default;
};
std::string to_string(const Call& call);  // "BitBlt(0, -20, 100, 80, 0, 0, 13369376)"

// Records the calls this thread makes while the recorder lives.
class Recorder {
 public:
  Recorder();
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  const std::vector<Call>& calls() const;
  std::vector<Call> calls_of(Op op) const;
};

// Makes the n-th call of `op` from now on (n = 1: the next one) on this
// thread fail, as the real operation fails: 0 or null, nothing done.
void fail_nth_call(Op op, int n);
// Makes every call of `op` on this thread whose first integer argument is
// `value` fail, such as the GetDIBits that starts at a given scan line.
void fail_calls_with_first_arg(Op op, int64_t value);
// Forgets every failure this thread asked for.
void clear_failures();

// Makes GetSystemMetrics(index) give `value` on this thread, such as a
// scroll-bar size other than the default 17 (SM_CXVSCROLL, SM_CYHSCROLL).
void set_system_metric(int index, int value);
// Gives every metric this thread set its default again.
void clear_system_metrics();

// Objects made and not yet released. The stock 1 x 1 bitmap that every new
// device context holds is not counted: it is never made or released.
struct LiveObjects {
  int device_contexts = 0;
  int bitmaps = 0;
  int brushes = 0;
  int global_blocks = 0;
  auto operator<=>(const LiveObjects&) const = default;
};
LiveObjects live_objects();

}  // namespace kvrn::soft
