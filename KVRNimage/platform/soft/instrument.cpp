// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <utility>

#include "KVRNimage/platform/soft/instrument.h"
#include "KVRNimage/platform/soft/trace.h"

namespace kvrn::soft {
namespace {

// Everything the instruments keep for one thread. The setters below fill it, begin_call and
// system_metric read it, and no lock is needed because no other thread reaches it.
struct ThreadState {
  // Null while no Recorder lives on this thread; begin_call then records nothing.
  std::vector<Call>* recording = nullptr;
  // Remaining calls before the failing one, per operation (1: the next call).
  std::map<Op, std::vector<int>> countdowns;
  // Unlike countdowns, these are not used up by a match: they stay until clear_failures.
  std::vector<std::pair<Op, int64_t>> failing_first_args;
  std::map<int, int> system_metrics;
};

ThreadState& thread_state() {
  thread_local ThreadState state;
  return state;
}

// Indexed by the value of Kind, whose order must stay that of LiveObjects' fields, since
// live_objects fills them by position. Atomic because all threads share the counts.
std::array<std::atomic<int>, 4> live_counts{};

// Counts one call against every pending countdown, even after one has hit zero, so that each keeps
// its own place. With {1, 3} the call fails and {2} is left, which fails the second call after it.
bool consume_countdowns(std::vector<int>& countdowns) {
  bool fails = false;
  for (int& remaining : countdowns) {
    if (--remaining == 0) fails = true;
  }
  std::erase_if(countdowns, [](int remaining) { return remaining <= 0; });
  return fails;
}

}  // namespace

const char* op_name(Op op) {
  switch (op) {
    case Op::GlobalAlloc: return "GlobalAlloc";
    case Op::GlobalLock: return "GlobalLock";
    case Op::GlobalUnlock: return "GlobalUnlock";
    case Op::GlobalFree: return "GlobalFree";
    case Op::CreateCompatibleDC: return "CreateCompatibleDC";
    case Op::DeleteDC: return "DeleteDC";
    case Op::CreateDIBSection: return "CreateDIBSection";
    case Op::CreateCompatibleBitmap: return "CreateCompatibleBitmap";
    case Op::SelectObject: return "SelectObject";
    case Op::GetCurrentObject: return "GetCurrentObject";
    case Op::GetObjectA: return "GetObjectA";
    case Op::GetObjectType: return "GetObjectType";
    case Op::GetClipBox: return "GetClipBox";
    case Op::GetMapMode: return "GetMapMode";
    case Op::GetGraphicsMode: return "GetGraphicsMode";
    case Op::DeleteObject: return "DeleteObject";
    case Op::BitBlt: return "BitBlt";
    case Op::SetStretchBltMode: return "SetStretchBltMode";
    case Op::SetBrushOrgEx: return "SetBrushOrgEx";
    case Op::StretchBlt: return "StretchBlt";
    case Op::GetDIBits: return "GetDIBits";
    case Op::SetDIBits: return "SetDIBits";
    case Op::CreateSolidBrush: return "CreateSolidBrush";
    case Op::GdiFlush: return "GdiFlush";
    case Op::CreateWindowExA: return "CreateWindowExA";
    case Op::DestroyWindow: return "DestroyWindow";
    case Op::GetClientRect: return "GetClientRect";
    case Op::GetWindowRect: return "GetWindowRect";
    case Op::ScreenToClient: return "ScreenToClient";
    case Op::ClientToScreen: return "ClientToScreen";
    case Op::FillRect: return "FillRect";
    case Op::GetSystemMetrics: return "GetSystemMetrics";
  }
  return "?";
}

std::string to_string(const Call& call) {
  std::string text = op_name(call.op);
  text += '(';
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i) text += ", ";
    text += std::to_string(call.args[i]);
  }
  return text + ')';
}

// The list hangs on the thread's state, not on the recorder, so a recorder must be read and
// destroyed on the thread that made it.
Recorder::Recorder() { thread_state().recording = new std::vector<Call>; }
Recorder::~Recorder() {
  delete thread_state().recording;
  thread_state().recording = nullptr;
}
// The live list, not a copy: it grows with further platform calls, which may invalidate iterators
// into it, and it ends with the recorder.
const std::vector<Call>& Recorder::calls() const { return *thread_state().recording; }
std::vector<Call> Recorder::calls_of(Op op) const {
  std::vector<Call> selected;
  std::ranges::copy_if(calls(), std::back_inserter(selected),
                       [op](const Call& call) { return call.op == op; });
  return selected;
}

// Requests for one operation add up: n = 1 and n = 2 asked together fail the next two calls.
void fail_nth_call(Op op, int n) { thread_state().countdowns[op].push_back(n); }
void fail_calls_with_first_arg(Op op, int64_t value) {
  thread_state().failing_first_args.emplace_back(op, value);
}
// Metrics set by the test and the current recording are left as they are.
void clear_failures() {
  thread_state().countdowns.clear();
  thread_state().failing_first_args.clear();
}

void set_system_metric(int index, int value) { thread_state().system_metrics[index] = value; }
void clear_system_metrics() { thread_state().system_metrics.clear(); }

// Four separate loads, so the counts may not belong to one moment while other threads create or
// release objects.
LiveObjects live_objects() {
  return {live_counts[0].load(), live_counts[1].load(), live_counts[2].load(),
          live_counts[3].load()};
}

namespace detail {

// The call is recorded before its outcome is decided, so calls made to fail appear in the record
// too.
bool begin_call(Op op, std::initializer_list<int64_t> args) {
  ThreadState& state = thread_state();
  if (state.recording) state.recording->push_back({op, std::vector<int64_t>(args)});
  bool fails = false;
  if (auto found = state.countdowns.find(op); found != state.countdowns.end()) {
    fails = consume_countdowns(found->second);
  }
  // An operation that passes no arguments can fail only by countdown. The countdown above has
  // already advanced, whether or not the first argument matches as well.
  if (args.size() > 0) {
    int64_t first = *args.begin();
    fails |= std::ranges::any_of(state.failing_first_args, [&](const auto& failing) {
      return failing.first == op && failing.second == first;
    });
  }
  return fails;
}

// An empty result means not set, which keeps a metric set to 0 apart from one left at its default.
std::optional<int> system_metric(int index) {
  const auto& metrics = thread_state().system_metrics;
  auto found = metrics.find(index);
  if (found == metrics.end()) return std::nullopt;
  return found->second;
}

void count_created(Kind kind) { ++live_counts[static_cast<size_t>(kind)]; }
void count_released(Kind kind) { --live_counts[static_cast<size_t>(kind)]; }

}  // namespace detail
}  // namespace kvrn::soft
