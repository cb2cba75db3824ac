// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/platform.h"
#include "KVRNimage/platform/soft/instrument.h"
#include "tests/support/sanitizers.h"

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

// The pages of a zero-filled block are committed only when touched, as on
// the platform: here one page in the middle of 256 MiB.
TEST(GlobalMemory, AZeroFilledBlockIsCommittedOnlyWhereTouched) {
  if (kvrn::test::kSanitized) {
    GTEST_SKIP() << "a sanitizer's calloc is its own, and may fill the block "
                    "(ThreadSanitizer's does)";
  }
  constexpr size_t kBytes = size_t{256} << 20;
  HGLOBAL block = GlobalAlloc(GHND, kBytes);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  bytes[kBytes / 2] = 1;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(bytes) / page * page;
  const uintptr_t end = reinterpret_cast<uintptr_t>(bytes) + kBytes;
  std::vector<unsigned char> resident((end - first + page - 1) / page);
  ASSERT_EQ(mincore(reinterpret_cast<void*>(first), end - first, resident.data()), 0);
  size_t committed = 0;
  for (unsigned char flags : resident) committed += flags & 1;
  EXPECT_GE(committed, 1u);
  EXPECT_LE(committed, 4u) << "pages of " << resident.size();
  EXPECT_EQ(bytes[kBytes / 2 + 1], 0);
  GlobalFree(block);
}

// Calls that allocate their scratch for a huge width and then fail on a bad
// handle return, the stretch with 0, instead of the process being killed
// for lack of memory: each runs in a child process with room in its address
// space for the blocks of 2 GB but not for the one of 20 GB, which then
// cannot be had, and the child's peak resident size stays far below what
// it asked for.
TEST(GlobalMemory, CallsThatFailAfterAllocatingCommitNoScratch) {
  if (kvrn::test::kSanitized) {
    GTEST_SKIP() << "AddressSanitizer and ThreadSanitizer reserve large address ranges of their "
                    "own, so no address-space limit can be set, and their shadow memory makes "
                    "the resident size say little";
  }
  constexpr rlim_t kAddressSpace = rlim_t{6} << 30;
  struct Case {
    const char* what;
    std::function<int()> call;  // the child's exit status
  };
  const Case cases[] = {
      {"OrgStretchBlt2 from a source 10^8 pixels wide: a band of 2 GB",
       [] { return OrgStretchBlt2(nullptr, 1, 2, nullptr, 100000000, 1); }},
      {"OrgStretchBlt2 from a source 10^9 pixels wide: a band of 20 GB",
       [] { return OrgStretchBlt2(nullptr, 1, 2, nullptr, 1000000000, 1); }},
      {"BokashiBitmap2 10^8 pixels wide: 2 GB of scratch and line window",
       [] {
         BokashiBitmap2(nullptr, 100000000, 1, 0.5f);
         return 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      const rlimit limit{kAddressSpace, kAddressSpace};
      setrlimit(RLIMIT_AS, &limit);
      _exit(c.call());
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the result";
    EXPECT_LT(usage.ru_maxrss, 256 << 10) << "KiB at the peak";
  }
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
