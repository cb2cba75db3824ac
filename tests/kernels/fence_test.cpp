// Nothing outside an area is read: areas and runs placed against pages that
// may not be touched, at their start and at their end, for every short
// width, in every export. A read past the area (a vector load that overhangs
// the last pixel, say) faults. Uses the host's page protection, so it is
// built where that is POSIX.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "KVRNimage/frame/KVRNimage.h"
#include "tests/kernels/reference.h"

namespace kvrn::test {
namespace {

// One read-write page between two pages that fault on any access.
class FencedPage {
 public:
  FencedPage() : page_(size_t(sysconf(_SC_PAGESIZE))) {
    void* block = mmap(nullptr, 3 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    base_ = static_cast<char*>(block);
    if (mprotect(base_ + page_, page_, PROT_READ | PROT_WRITE) != 0) return;
    for (size_t i = 0; i < pixels(); ++i) begin()[i].value = 0x7F102030u + uint32_t(i);
  }
  ~FencedPage() {
    if (base_) munmap(base_, 3 * page_);
  }
  FencedPage(const FencedPage&) = delete;
  FencedPage& operator=(const FencedPage&) = delete;

  bool ready() const { return base_ != nullptr; }
  size_t pixels() const { return page_ / sizeof(PXDATA); }
  PXDATA* begin() { return reinterpret_cast<PXDATA*>(base_ + page_); }
  PXDATA* end() { return begin() + pixels(); }

 private:
  size_t page_;
  char* base_ = nullptr;
};

class Fenced : public testing::TestWithParam<Variant> {};

TEST_P(Fenced, AreasAgainstTheFenceReadNothingBeyond) {
  const Variant& v = GetParam();
  FencedPage pixels, mask;
  ASSERT_TRUE(pixels.ready() && mask.ready());
  for (int w = 1; w <= 40; ++w) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    // Two rows of w pixels back to back, ending at the fence and starting at it.
    for (bool at_end : {true, false}) {
      PXDATA* area = at_end ? pixels.end() - 2 * w : pixels.begin();
      PXDATA* mask_area = at_end ? mask.end() - 2 * w : mask.begin();
      const uint32_t last = area[2 * w - 1].value;
      v.fill(area, w, 2, w, 2, 0, 0x010203);
      EXPECT_EQ(area[2 * w - 1].value, v.expect(last, last, 0, 0x010203));
      v.masked_fill(area, mask_area, w, 2, w, 2, w, 2, 50, 0x010203, 0x040506, 1);
      v.feed_out(area, 2 * w, 50, 0x010203);
      v.feed_in(area, mask_area, 2 * w, 50, 0x010203);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, Fenced, testing::Values(plain_variant, mmx_variant), variant_name);

}  // namespace
}  // namespace kvrn::test
