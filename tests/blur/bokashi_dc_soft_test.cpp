// SPDX-License-Identifier: MIT
// The device-context blur's transfers, scratch and failure paths, seen
// through the software platform's instruments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/soft/instrument.h"
#include "tests/blur/surface_rows.h"
#include "tests/support/random.h"
#include "tests/support/surfaces.h"

namespace {

using kvrn::soft::Call;
using kvrn::soft::Op;
using kvrn::test::Surface;

// The transfers in the order made: "get 0+2" fetches two lines from line 0,
// "set 3" writes line 3 back.
std::vector<std::string> transfers(const kvrn::soft::Recorder& recorder) {
  std::vector<std::string> out;
  for (const Call& call : recorder.calls()) {
    if (call.op != Op::GetDIBits && call.op != Op::SetDIBits) continue;
    std::string text = call.op == Op::GetDIBits ? "get " : "set ";
    text += std::to_string(call.args[0]);
    // A write of a single line is shown without a count, so a write of several lines would stand
    // out as "set 0+2".
    if (call.op == Op::GetDIBits || call.args[1] != 1) {
      text += '+';
      text += std::to_string(call.args[1]);
    }
    out.push_back(text);
  }
  return out;
}

// A surface of random pixels, kept beside its blurred rows.
struct Picture {
  Picture(int width, int height, float selfWeight) : surface(width, height) {
    // The seed depends on the size, so each size gets its own pixels and gets the same ones on
    // every run.
    kvrn::test::Random random(kvrn::test::seed_for(static_cast<uint32_t>(width * 100 + height)));
    input.resize(static_cast<size_t>(width) * height);
    for (uint32_t& v : input) v = random.word();
    kvrn::test::fill_rows(surface, input);
    blurred = kvrn::test::buffer_blurred(input, width, height, selfWeight);
  }
  // Colour bytes of lines [0, blurred_lines) blurred, the rest as they were.
  std::vector<uint32_t> expected(int blurred_lines) const {
    // Starts from the input without its top bytes, since the rows read back from a surface are
    // compared by colour alone. The fully blurred lines then replace the first ones, counted in
    // the scan-line order of the transfers.
    std::vector<uint32_t> out = kvrn::test::colours_of(input);
    const size_t cut = static_cast<size_t>(blurred_lines) * surface.width();
    std::copy(blurred.begin(), blurred.begin() + static_cast<ptrdiff_t>(cut), out.begin());
    return out;
  }
  Surface surface;
  std::vector<uint32_t> input, blurred;
};

class DeviceContextBlur : public testing::Test {
 protected:
  // Runs even when a test ends early, so an armed failure cannot reach the next test.
  void TearDown() override { kvrn::soft::clear_failures(); }
};

TEST_F(DeviceContextBlur, ReadsAheadThenWritesBack) {
  const std::pair<int, std::vector<std::string>> cases[] = {
      {1, {"get 0+2", "set 0"}},
      {2, {"get 0+2", "set 0", "set 1"}},
      {3, {"get 0+2", "get 2+1", "set 0", "set 1", "set 2"}},
      {5,
       {"get 0+2", "get 2+1", "set 0", "get 3+1", "set 1", "get 4+1", "set 2", "set 3", "set 4"}},
  };
  for (const auto& [height, expected] : cases) {
    SCOPED_TRACE("height " + std::to_string(height));
    Picture picture(6, height, 0.5f);
    kvrn::soft::Recorder recorder;
    BokashiBitmap2(picture.surface.dc(), 6, height, 0.5f);
    EXPECT_EQ(transfers(recorder), expected);
    EXPECT_EQ(kvrn::test::rows_of(picture.surface), picture.expected(height));
  }
}

TEST_F(DeviceContextBlur, UsesFiveLinesOfScratchAndOneHeader) {
  Picture picture(7, 5, 0.25f);
  const auto before = kvrn::soft::live_objects();
  kvrn::soft::Recorder recorder;
  BokashiBitmap2(picture.surface.dc(), 7, 5, 0.25f);
  EXPECT_EQ(recorder.calls_of(Op::GetCurrentObject), (std::vector<Call>{{Op::GetCurrentObject, {OBJ_BITMAP}}}));
  // At 4 bytes a pixel, 7 * 8 bytes are two lines of scratch and 7 * 12 are the window of three
  // lines. The scratch is obtained first.
  EXPECT_EQ(recorder.calls_of(Op::GlobalAlloc),
            (std::vector<Call>{{Op::GlobalAlloc, {GMEM_MOVEABLE | GMEM_ZEROINIT, 7 * 8}},
                               {Op::GlobalAlloc, {GMEM_MOVEABLE | GMEM_ZEROINIT, 7 * 12}}}));
  // The scratch is released before the line window.
  EXPECT_EQ(recorder.calls_of(Op::GlobalFree),
            (std::vector<Call>{{Op::GlobalFree, {7 * 8}}, {Op::GlobalFree, {7 * 12}}}));
  EXPECT_TRUE(recorder.calls_of(Op::GlobalUnlock).empty());
  for (Op op : {Op::GetDIBits, Op::SetDIBits}) {
    for (const Call& call : recorder.calls_of(op)) {
      SCOPED_TRACE(kvrn::soft::to_string(call));
      // The first two arguments are the start line and the line count. The rest must be the same
      // in every transfer: the header describes the whole 7x5 picture even when a single line is
      // moved.
      EXPECT_EQ(std::vector<int64_t>(call.args.begin() + 2, call.args.end()),
                (std::vector<int64_t>{7, 5, 32, DIB_RGB_COLORS}));
    }
  }
  EXPECT_EQ(kvrn::soft::live_objects(), before);
}

// Each failure leaves the lines written so far blurred and the rest as they
// were, makes no transfer after it, and releases what was obtained.
TEST_F(DeviceContextBlur, FailuresStopWhereTheyHappen) {
  // blurred_lines counts the lines whose write-back succeeded, and transfers ends with the call
  // that failed.
  struct Case {
    std::string name;
    void (*arrange)();
    int blurred_lines;
    std::vector<std::string> transfers;
  };
  const Case cases[] = {
      {"scratch not obtained", [] { kvrn::soft::fail_nth_call(Op::GlobalAlloc, 1); }, 0, {}},
      {"scratch not locked", [] { kvrn::soft::fail_nth_call(Op::GlobalLock, 1); }, 0, {}},
      {"window not obtained", [] { kvrn::soft::fail_nth_call(Op::GlobalAlloc, 2); }, 0, {}},
      {"window not locked", [] { kvrn::soft::fail_nth_call(Op::GlobalLock, 2); }, 0, {}},
      {"first fetch", [] { kvrn::soft::fail_nth_call(Op::GetDIBits, 1); }, 0, {"get 0+2"}},
      {"fetch of line 3", [] { kvrn::soft::fail_calls_with_first_arg(Op::GetDIBits, 3); }, 1,
       {"get 0+2", "get 2+1", "set 0", "get 3+1"}},
      {"write-back of line 1", [] { kvrn::soft::fail_nth_call(Op::SetDIBits, 2); }, 1,
       {"get 0+2", "get 2+1", "set 0", "get 3+1", "set 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture(9, 5, 0.0f);
    const auto before = kvrn::soft::live_objects();
    kvrn::soft::Recorder recorder;
    // Armed only once the picture is built, so that calls made while setting it up cannot use up
    // the count.
    c.arrange();
    BokashiBitmap2(picture.surface.dc(), 9, 5, 0.0f);
    // Disarmed before the surface is read back, so the check itself cannot run into the failure.
    kvrn::soft::clear_failures();
    EXPECT_EQ(transfers(recorder), c.transfers);
    EXPECT_EQ(kvrn::test::rows_of(picture.surface), picture.expected(c.blurred_lines));
    EXPECT_EQ(kvrn::soft::live_objects(), before);
    // Once both blocks were obtained, the scratch goes first.
    const std::vector<Call> frees = recorder.calls_of(Op::GlobalFree);
    // Cases that stop earlier free fewer blocks; for those the comparison of live objects shows
    // that nothing was kept.
    if (frees.size() == 2) {
      EXPECT_EQ(frees, (std::vector<Call>{{Op::GlobalFree, {9 * 8}}, {Op::GlobalFree, {9 * 12}}}));
    }
  }
}

TEST_F(DeviceContextBlur, FetchesBeforeTheHeightTest) {
  // With no lines to blur, the two-line fetch is still made, nothing is written back and both
  // blocks are released.
  for (int height : {0, -3}) {
    SCOPED_TRACE(height);
    Surface surface(4, 2);
    const auto before = kvrn::soft::live_objects();
    kvrn::soft::Recorder recorder;
    BokashiBitmap2(surface.dc(), 4, height, 0.5f);
    EXPECT_EQ(transfers(recorder), (std::vector<std::string>{"get 0+2"}));
    EXPECT_EQ(kvrn::soft::live_objects(), before);
  }
}

}  // namespace
