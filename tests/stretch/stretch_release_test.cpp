// SPDX-License-Identifier: MIT
// OrgStretchBlt releases the temporary copy of a source of another depth
// also when selecting its section in or the previous bitmap back fails.
#include <gtest/gtest.h>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/soft/instrument.h"
#include "tests/support/surfaces.h"

namespace kvrn::test {
namespace {

TEST(StretchRelease, TheTemporaryCopyIsReleasedWhenASelectionFails) {
  for (int failing_select : {1, 2}) {
    SCOPED_TRACE("failing SelectObject " + std::to_string(failing_select));
    Surface source(3, 2, 24);
    Surface dest(5, 4);
    const soft::LiveObjects before = soft::live_objects();
    soft::fail_nth_call(soft::Op::SelectObject, failing_select);
    OrgStretchBlt(dest.dc(), 5, 4, source.dc(), 3, 2);
    soft::clear_failures();
    EXPECT_EQ(soft::live_objects(), before);
  }
}

}  // namespace
}  // namespace kvrn::test
