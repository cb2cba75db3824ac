// SPDX-License-Identifier: MIT
// OrgStretchBlt2 on a 32-bit system, handed a source width whose band size
// (20 bytes a pixel) does not fit the address space: it cannot have its
// band, so it fails with nothing drawn, instead of fetching into a block
// whose size wrapped around.
#include <gtest/gtest.h>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {
namespace {

TEST(StretchBandSize, AWidthWhoseBandDoesNotFitFailsWithNothingDrawn) {
  if (sizeof(void*) != 4) GTEST_SKIP() << "only a 32-bit size can wrap around";
  Surface source(3, 2, 24);
  Surface dest(4, 10);
  dest.fill(0x12345678u);
  // 214,748,365 pixels of 20 bytes are 2^32 + 4 bytes.
  EXPECT_EQ(OrgStretchBlt2(dest.dc(), 4, 10, source.dc(), 214748365, 2), 0);
  for (int i = 0; i < 4 * 10; ++i) EXPECT_EQ(dest.pixels()[i].value, 0x12345678u) << i;
}

}  // namespace
}  // namespace kvrn::test
