// SPDX-License-Identifier: MIT
// The buffer blur's scratch memory, seen through the software platform's
// instruments.
#include <gtest/gtest.h>

#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/soft/instrument.h"
#include "tests/support/guarded.h"

namespace {

using kvrn::soft::Call;
using kvrn::soft::Op;

class BlurScratch : public testing::Test {
 protected:
  // A failure armed with fail_nth_call and not reached by its test would otherwise hit the next
  // one.
  void TearDown() override { kvrn::soft::clear_failures(); }
};

TEST_F(BlurScratch, IsTwoZeroFilledMovableRowsFreedWhileLocked) {
  kvrn::test::GuardedPixels buffer(7 * 5, 0x00406080u);
  const auto before = kvrn::soft::live_objects();
  kvrn::soft::Recorder recorder;
  BokashiBitmap(buffer.data(), 7, 5, 0.5f);
  // Two rows of seven 4-byte pixels make 56 bytes; the height 5 does not enter. No GlobalUnlock
  // stands between lock and free, and the whole list is compared, so order and count matter too.
  const std::vector<Call> expected = {
      {Op::GlobalAlloc, {GMEM_MOVEABLE | GMEM_ZEROINIT, 7 * 8}},
      {Op::GlobalLock, {}},
      {Op::GlobalFree, {7 * 8}},
  };
  EXPECT_EQ(recorder.calls(), expected);
  EXPECT_EQ(kvrn::soft::live_objects(), before);
}

TEST_F(BlurScratch, NotObtainedOrNotLockedLeavesTheBufferUntouched) {
  for (Op failing : {Op::GlobalAlloc, Op::GlobalLock}) {
    SCOPED_TRACE(kvrn::soft::op_name(failing));
    kvrn::test::GuardedPixels buffer(6 * 4);
    for (size_t i = 0; i < buffer.size(); ++i) buffer[i].value = static_cast<uint32_t>(i * 0x01030507u);
    const std::vector<uint32_t> input = buffer.values();
    const auto before = kvrn::soft::live_objects();
    kvrn::soft::fail_nth_call(failing, 1);
    // Weight 0 takes the pixel's own value out of the sum, and the input values all differ, so a
    // changed or moved pixel shows.
    BokashiBitmap(buffer.data(), 6, 4, 0.0f);
    EXPECT_EQ(buffer.values(), input);
    EXPECT_TRUE(buffer.guards_intact());
    EXPECT_EQ(kvrn::soft::live_objects(), before) << "the block obtained is released";
  }
}

TEST_F(BlurScratch, EmptySizesAskForNothing) {
  PXDATA pixel{0x11223344u};
  kvrn::soft::Recorder recorder;
  BokashiBitmap(&pixel, 0, 5, 0.5f);
  // Width 1 is valid here; the negative height alone must stop the call.
  BokashiBitmap(&pixel, 1, -1, 0.5f);
  EXPECT_TRUE(recorder.calls().empty());
  EXPECT_EQ(pixel.value, 0x11223344u);
}

}  // namespace
