// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstring>

#include "KVRNimage/platform/platform.h"
#include "KVRNimage/platform/soft/instrument.h"

namespace {

using kvrn::soft::live_objects;
using kvrn::soft::Op;

// The counts are compared with a snapshot taken at the start, not with zero, so blocks left by
// other tests don't matter. GlobalUnlock is not called: freeing alone must bring every count back.
TEST(GlobalMemory, MovableZeroFilledBlockLocksAndFreesWhileLocked) {
  const auto before = live_objects();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(live_objects().global_blocks, before.global_blocks + 1);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  EXPECT_NE(static_cast<void*>(bytes), block) << "a movable block's handle is not its address";
  for (int i = 0; i < 100; ++i) EXPECT_EQ(bytes[i], 0) << i;
  std::memset(bytes, 0xFF, 100);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(live_objects(), before);
}

// GlobalFree returns null on success and the handle itself on failure, so the second free of the
// same block must hand it back.
TEST(GlobalMemory, UnknownOrFreedHandlesFailWithoutTouchingMemory) {
  HGLOBAL block = GlobalAlloc(GHND, 8);
  ASSERT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);
  int not_a_block = 0;
  EXPECT_EQ(GlobalLock(&not_a_block), nullptr);
}

TEST(GlobalMemory, ImpossibleSizesFail) {
  // As an unsigned size, -8 lies 8 below the wrap to zero, so rounding it up to a multiple of 16
  // would give 0.
  EXPECT_EQ(GlobalAlloc(GHND, static_cast<SIZE_T>(-8)), nullptr);
  HGLOBAL empty = GlobalAlloc(GHND, 0);
  EXPECT_EQ(GlobalLock(empty), nullptr) << "a zero-sized block has no memory to lock";
  GlobalFree(empty);
}

#if defined(__SANITIZE_ADDRESS__)
#define KVRN_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Nested because a preprocessor without __has_feature could not parse the call in one condition.
#define KVRN_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(KVRN_TEST_ADDRESS_SANITIZER)
// Blocks are rounded up to whole vectors, but under AddressSanitizer a write
// just past the size asked for is still reported, as past a block of exactly
// that size.
TEST(GlobalMemoryDeathTest, AnOverrunWithinTheRoundingIsReported) {
  HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, 10);
  auto* bytes = static_cast<volatile unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  bytes[9] = 1;
  // Index 9 is the last of the 10 bytes, 10 the first beyond. The death test writes in a child
  // process, so this one goes on to free the block.
  EXPECT_DEATH(bytes[10] = 1, "use-after-poison");
  GlobalFree(block);
}
#endif

TEST(GlobalMemory, TestsCanFailTheNthAllocationOrLock) {
  // Counted from here and spent once it fires: call 2 fails, call 3 succeeds.
  kvrn::soft::fail_nth_call(Op::GlobalAlloc, 2);
  HGLOBAL first = GlobalAlloc(GHND, 4);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(GlobalAlloc(GHND, 4), nullptr);
  HGLOBAL third = GlobalAlloc(GHND, 4);
  EXPECT_NE(third, nullptr);

  kvrn::soft::fail_nth_call(Op::GlobalLock, 1);
  EXPECT_EQ(GlobalLock(first), nullptr);
  EXPECT_NE(GlobalLock(first), nullptr);
  GlobalFree(first);
  GlobalFree(third);
}

TEST(Recorder, RecordsThisThreadsCallsWithTheirArguments) {
  kvrn::soft::Recorder recorder;
  HGLOBAL block = GlobalAlloc(GHND, 24);
  GlobalLock(block);
  GlobalFree(block);
  ASSERT_EQ(recorder.calls().size(), 3u);
  // 66 is GHND: GMEM_MOVEABLE (2) plus GMEM_ZEROINIT (64).
  EXPECT_EQ(to_string(recorder.calls()[0]), "GlobalAlloc(66, 24)");
  EXPECT_EQ(recorder.calls_of(Op::GlobalFree).size(), 1u);
}

}  // namespace
