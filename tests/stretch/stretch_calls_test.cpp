// SPDX-License-Identifier: MIT
// The platform calls of both stretch exports, seen through the software
// platform's instruments: what is called with which arguments, what each
// failure leaves written, and that every object made is released.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/soft/instrument.h"
#include "KVRNimage/stretch/cross_render.h"
#include "tests/stretch/scalar_statement.h"
#include "tests/stretch/stretch_support.h"

namespace {

using kvrn::soft::Call;
using kvrn::soft::live_objects;
using kvrn::soft::Op;
using kvrn::soft::Recorder;
using kvrn::test::Random;
using kvrn::test::Surface;
using kvrn::test::values_of;

// Runs both stretch exports on software surfaces while a Recorder logs the platform calls, then
// compares the log, the pixels and the count of live objects with what is expected. Some tests
// first make a chosen call fail. The surfaces are made before the object count is taken and before
// recording starts, so neither includes their setup. Injected failures are shared state, and must
// be cleared before the surfaces are read back or another test runs.
constexpr uint32_t kUntouched = 0x5A5A5A5Au;
constexpr int64_t kCopy = SRCCOPY;
constexpr int64_t kBitmapSize = sizeof(BITMAP);

class StretchCalls : public ::testing::Test {
 protected:
  // Runs even when a test stops early, so an injected failure cannot reach the next test.
  void TearDown() override { kvrn::soft::clear_failures(); }
};

std::vector<Op> ops_of(const std::vector<Call>& calls) {
  std::vector<Op> ops;
  for (const Call& c : calls) ops.push_back(c.op);
  return ops;
}

// GetDIBits calls as {first scan line, line count}.
std::vector<std::pair<int64_t, int64_t>> fetches(const Recorder& recorder) {
  // The first two recorded arguments of GetDIBits are the start line and the line count; the
  // others are checked separately where they matter.
  std::vector<std::pair<int64_t, int64_t>> out;
  for (const Call& c : recorder.calls_of(Op::GetDIBits)) out.emplace_back(c.args[0], c.args[1]);
  return out;
}

TEST_F(StretchCalls, EqualSizesAreOneCopy) {
  for (auto stretch : {&OrgStretchBlt, &OrgStretchBlt2}) {
    // The source has 24 bits, yet no conversion is expected: equal sizes are settled before either
    // bitmap is described.
    Surface src(6, 4, 24), dest(6, 4);
    Recorder recorder;
    EXPECT_EQ(stretch(dest.dc(), 6, 4, src.dc(), 6, 4), 1);
    EXPECT_EQ(recorder.calls(), (std::vector<Call>{{Op::BitBlt, {0, 0, 6, 4, 0, 0, kCopy}}}));
  }
}

TEST_F(StretchCalls, ThirtyTwoBitSourceIsUsedInPlace) {
  Surface src(6, 4), dest(9, 5);
  Recorder recorder;
  EXPECT_EQ(OrgStretchBlt(dest.dc(), 9, 5, src.dc(), 6, 4), 1);
  // There is no device context, section or copy in this list. GdiFlush comes last because GDI may
  // still hold batched drawing, which has to be finished before the pixels are accessed directly
  // in memory.
  EXPECT_EQ(recorder.calls(), (std::vector<Call>{{Op::GetCurrentObject, {OBJ_BITMAP}},
                                                 {Op::GetCurrentObject, {OBJ_BITMAP}},
                                                 {Op::GetObjectA, {kBitmapSize}},
                                                 {Op::GetObjectA, {kBitmapSize}},
                                                 {Op::GdiFlush, {}}}));
}

TEST_F(StretchCalls, SourceOfAnotherDepthGoesThroughATemporaryCopy) {
  Random random(kvrn::test::seed_for(5));
  Surface src(6, 4, 16), dest(9, 5);
  kvrn::test::fill_random(src, random);
  const auto before = live_objects();
  Recorder recorder;
  EXPECT_EQ(OrgStretchBlt(dest.dc(), 9, 5, src.dc(), 6, 4), 1);
  // The order matters at both ends: the section must be selected before the BitBlt can fill it,
  // and the flush completes that copy before its memory is read. Afterwards the second
  // SelectObject takes the section out of the context, as a bitmap cannot be deleted while it is
  // selected.
  EXPECT_EQ(recorder.calls(), (std::vector<Call>{{Op::GetCurrentObject, {OBJ_BITMAP}},
                                                 {Op::GetCurrentObject, {OBJ_BITMAP}},
                                                 {Op::GetObjectA, {kBitmapSize}},
                                                 {Op::GetObjectA, {kBitmapSize}},
                                                 {Op::CreateCompatibleDC, {}},
                                                 {Op::CreateDIBSection, {6, 4, 32, DIB_RGB_COLORS}},
                                                 {Op::SelectObject, {}},
                                                 {Op::BitBlt, {0, 0, 6, 4, 0, 0, kCopy}},
                                                 {Op::GdiFlush, {}},
                                                 {Op::SelectObject, {}},
                                                 {Op::DeleteObject, {}},
                                                 {Op::DeleteDC, {}}}));
  EXPECT_EQ(live_objects(), before);
}

// Each failure of OrgStretchBlt: result 0, nothing written, nothing left.
TEST_F(StretchCalls, FailuresOfTheFirstVariantReleaseEverything) {
  struct Case {
    const char* name;
    int dest_bits;
    Op failing;  // with a 32-bit destination
    std::vector<Op> after_descriptions;
  };
  // Each list ends with the release of just what was made up to that point: nothing if the context
  // failed, the context alone if the section failed. The 24-bit destination is turned down only
  // after the source has been copied, so its list holds the full clean-up but no GdiFlush.
  const Case cases[] = {
      {"no memory device context", 32, Op::CreateCompatibleDC, {Op::CreateCompatibleDC}},
      {"no section",
       32,
       Op::CreateDIBSection,
       {Op::CreateCompatibleDC, Op::CreateDIBSection, Op::DeleteDC}},
      {"24-bit destination",
       24,
       Op::CreateCompatibleDC,
       {Op::CreateCompatibleDC, Op::CreateDIBSection, Op::SelectObject, Op::BitBlt,
        Op::SelectObject, Op::DeleteObject, Op::DeleteDC}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Random random(kvrn::test::seed_for(6));
    // The 24-bit source forces the temporary copy; a 32-bit one would be used in place and the
    // failing calls would not be reached.
    Surface src(12, 12, 24), dest(4, 4, c.dest_bits);
    kvrn::test::fill_random(src, random);
    kvrn::test::fill_random(dest, random);
    const auto src_before = kvrn::test::as_32bit(src), dest_before = kvrn::test::as_32bit(dest);
    const auto before = live_objects();
    // The 24-bit case fails by its depth alone, so its `failing` entry is not used.
    if (c.dest_bits == 32) kvrn::soft::fail_nth_call(c.failing, 1);
    std::vector<Op> ops;
    {
      Recorder recorder;
      EXPECT_EQ(OrgStretchBlt(dest.dc(), 4, 4, src.dc(), 12, 12), 0);
      ops = ops_of(recorder.calls());
    }
    kvrn::soft::clear_failures();
    // Both bitmaps are looked up and described before anything is created, so these four calls
    // open the list in every case.
    std::vector<Op> expected = {Op::GetCurrentObject, Op::GetCurrentObject, Op::GetObjectA,
                                Op::GetObjectA};
    expected.insert(expected.end(), c.after_descriptions.begin(), c.after_descriptions.end());
    EXPECT_EQ(ops, expected);
    EXPECT_EQ(live_objects(), before);
    EXPECT_EQ(kvrn::test::as_32bit(dest), dest_before);
    EXPECT_EQ(kvrn::test::as_32bit(src), src_before);
  }
}

TEST_F(StretchCalls, ReductionsOfTheSecondVariantGoToTheHalftoneStretch) {
  // The source is 8 x 6, so {8, 3} keeps the width and {4, 6} the height. An axis that keeps its
  // size does not prevent the halftone path.
  const int sizes[][2] = {{4, 3}, {8, 3}, {4, 6}};  // both reduced; one kept, the other reduced
  for (const auto& size : sizes) {
    Surface src(8, 6, 24), dest(8, 6);
    const auto before = live_objects();
    Recorder recorder;
    EXPECT_EQ(OrgStretchBlt2(dest.dc(), size[0], size[1], src.dc(), 8, 6), 1);
    // SetBrushOrgEx follows the mode change because setting HALFTONE leaves the brush origin to be
    // set again. The 24-bit source goes straight to StretchBlt, without a temporary copy.
    EXPECT_EQ(recorder.calls(),
              (std::vector<Call>{{Op::SetStretchBltMode, {HALFTONE}},
                                 {Op::SetBrushOrgEx, {0, 0}},
                                 {Op::StretchBlt, {0, 0, size[0], size[1], 0, 0, 8, 6, kCopy}}}));
    EXPECT_EQ(live_objects(), before);
  }
}

TEST_F(StretchCalls, TheBandFetchesEachScanLineOnce) {
  struct Case {
    const char* name;
    int sh, dh;
    std::vector<std::pair<int64_t, int64_t>> fetched;
  };
  const Case cases[] = {
      {"9 scan lines to 10 rows", 9, 10, {{0, 5}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}},
      {"5 scan lines: one move, no fetch", 5, 12, {{0, 5}}},
      {"jumps of five lines refetch the band", 14, 3, {{0, 5}, {5, 5}, {10, 4}}},
      {"fewer lines than the band", 3, 7, {{0, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Random random(kvrn::test::seed_for(c.sh));
    // The width grows from 4 to 7 in every case, so even 14 lines to 3 rows goes through the band
    // and not to the halftone stretch.
    Surface src(4, c.sh), dest(7, c.dh);
    kvrn::test::fill_random(src, random);
    const auto before = live_objects();
    Recorder recorder;
    EXPECT_EQ(OrgStretchBlt2(dest.dc(), 7, c.dh, src.dc(), 4, c.sh), 1);
    EXPECT_EQ(fetches(recorder), c.fetched);
    // Each fetch describes the whole source, 4 pixels wide and c.sh lines high, however few lines
    // it asks for.
    for (const Call& call : recorder.calls_of(Op::GetDIBits)) {
      EXPECT_EQ(std::vector<int64_t>(call.args.begin() + 2, call.args.end()),
                (std::vector<int64_t>{4, c.sh, 32, DIB_RGB_COLORS}));
    }
    // One block: the five scan lines, then the column table of the one chunk
    // of seven columns.
    EXPECT_EQ(recorder.calls_of(Op::GlobalAlloc),
              (std::vector<Call>{{Op::GlobalAlloc,
                                  {GHND, 4 * 20 + int64_t{sizeof(kvrn::stretch::ColumnTable)}}}}));
    // The band must have been freed by the time the call returns, including when it was refilled
    // on the way.
    EXPECT_EQ(live_objects(), before);
    // A bottom-up 32-bit source gives the first variant's pixels.
    EXPECT_EQ(values_of(dest), kvrn::test::scalar_stretch(values_of(src), 4, c.sh, 7, c.dh));
  }
}

// Each failure of OrgStretchBlt2 after the halftone test: result 0, the
// rows drawn before it stay, the rest untouched, the band freed.
TEST_F(StretchCalls, FailuresOfTheSecondVariantFreeTheBand) {
  struct Case {
    const char* name;
    Op op;
    int64_t first_arg;  // GetDIBits: fail the calls with this first scan line
    int dest_bits;      // other operations fail at their first call, with a 32-bit destination
    int rows_drawn;
  };
  const Case cases[] = {
      {"no band", Op::GlobalAlloc, -1, 32, 0},
      {"band not locked", Op::GlobalLock, -1, 32, 0},
      {"24-bit destination", Op::GlobalAlloc, -1, 24, 0},
      {"first fetch", Op::GetDIBits, 0, 32, 0},
      {"fetch of scan line 6 for row 4", Op::GetDIBits, 6, 32, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Random random(kvrn::test::seed_for(9));
    Surface src(4, 9), dest(7, 10, c.dest_bits);
    kvrn::test::fill_random(src, random);
    if (c.dest_bits == 32) dest.fill(kUntouched);
    // This is the reference for the untouched rows; the 24-bit destination is not filled, so its
    // own initial content is what has to survive.
    const auto dest_before = kvrn::test::as_32bit(dest);
    const auto before = live_objects();
    if (c.op == Op::GetDIBits) {
      // The failure is tied to a scan line and not to a call count, so the case does not depend on
      // how many fetches come before it.
      kvrn::soft::fail_calls_with_first_arg(c.op, c.first_arg);
    } else if (c.dest_bits == 32) {
      kvrn::soft::fail_nth_call(c.op, 1);
    }
    EXPECT_EQ(OrgStretchBlt2(dest.dc(), 7, 10, src.dc(), 4, 9), 0);
    // The failure by scan line is not limited to one call, so it is lifted before the pixels are
    // read back.
    kvrn::soft::clear_failures();
    EXPECT_EQ(live_objects(), before);
    const auto expected = kvrn::test::scalar_stretch(values_of(src), 4, 9, 7, 10);
    const auto got = kvrn::test::as_32bit(dest);
    // With no rows drawn both sides are empty here, and the comparison below covers the whole
    // destination.
    EXPECT_EQ(kvrn::test::rows_of(got, 7, 0, c.rows_drawn),
              kvrn::test::rows_of(expected, 7, 0, c.rows_drawn));
    EXPECT_EQ(kvrn::test::rows_of(got, 7, c.rows_drawn, 10),
              kvrn::test::rows_of(dest_before, 7, c.rows_drawn, 10));
  }
}

}  // namespace
