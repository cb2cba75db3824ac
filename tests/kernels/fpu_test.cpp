// SPDX-License-Identifier: MIT
// After an MMX export the caller's x87 floating-point code must work: the
// export empties the MMX state on every way out. The probe fills the state
// first, as MMX code leaves it, so a missing EMMS shows on every x86 build.
#include <gtest/gtest.h>

#include <cmath>

#include "KVRNimage/frame/KVRNimage.h"

#if defined(__i386__) || defined(__x86_64__)

namespace {

// Marks every x87 register in use, as any MMX instruction does.
void enter_mmx_state() { asm volatile("pxor %%mm0, %%mm0" ::: "mm0"); }
void leave_mmx_state() { asm volatile("emms"); }

// Not inlined: a call leaves the x87 stack empty on either side, so the
// compiler cannot keep a constant of one probe in an x87 register for the
// next, across the asm that changes the state (clang did, and the probe after
// EMMS then saw the stale NaN of the one before it).
[[gnu::noinline]] bool x87_works() {
  volatile long double a = 1.5L, b = 2.25L;
  volatile long double sum = a + b;
  return !std::isnan(sum) && sum == 3.75L;
}

TEST(MmxState, ProbeSeesAFullState) {
  enter_mmx_state();
  const bool works = x87_works();
  leave_mmx_state();
  EXPECT_FALSE(works);
  EXPECT_TRUE(x87_works());
}

TEST(MmxState, EmptiedOnEveryWayOut) {
  PXDATA pixels[8] = {}, mask[8] = {{0x00FF0000}, {0}, {0x00FF0000}};
  for (int size : {8, 3, 1, 0, -1}) {
    SCOPED_TRACE(testing::Message() << "size " << size);
    enter_mmx_state();
    DrawSemiTrans_subMMX(pixels, size, 1, 8, 1, 40, 0x123456);
    EXPECT_TRUE(x87_works()) << "DrawSemiTrans_subMMX";
    enter_mmx_state();
    DrawSemiTrans_subMMX(pixels, 1, size, 1, 8, 40, 0x123456);
    EXPECT_TRUE(x87_works()) << "DrawSemiTrans_subMMX rows";
    enter_mmx_state();
    DrawSemiTransMJump_subMMX(pixels, mask, size, 1, 8, 1, 8, 1, 40, 0x123456, 0x654321, 1);
    EXPECT_TRUE(x87_works()) << "DrawSemiTransMJump_subMMX";
    enter_mmx_state();
    FeedInMMX(pixels, pixels + 4, size / 2, 40, 0x123456);
    EXPECT_TRUE(x87_works()) << "FeedInMMX";
    enter_mmx_state();
    FeedOutMMX(pixels, size, 40, 0x123456);
    EXPECT_TRUE(x87_works()) << "FeedOutMMX";
    leave_mmx_state();
  }
}

}  // namespace

#endif
