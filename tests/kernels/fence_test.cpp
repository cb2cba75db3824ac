// SPDX-License-Identifier: MIT
// Address checks through the host's page protection (so built where that is
// POSIX): nothing outside an area is read, and areas far into large buffers
// are found where they are.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/simd/path.h"
#include "tests/kernels/lookup_variant.h"
#include "tests/kernels/reference.h"

namespace kvrn::test {
namespace {

// Read-write pages (one, or `pages`) between two pages that fault on any
// access, or with fence PROT_READ on any write.
class FencedPage {
 public:
  explicit FencedPage(int fence = PROT_NONE, size_t pages = 1)
      : page_(size_t(sysconf(_SC_PAGESIZE))), pages_(pages) {
    void* block = mmap(nullptr, (pages_ + 2) * page_, fence, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return;
    base_ = static_cast<char*>(block);
    if (mprotect(base_ + page_, pages_ * page_, PROT_READ | PROT_WRITE) != 0) return;
    for (size_t i = 0; i < pixels(); ++i) begin()[i].value = 0x7F102030u + uint32_t(i);
  }
  ~FencedPage() {
    if (base_) munmap(base_, (pages_ + 2) * page_);
  }
  FencedPage(const FencedPage&) = delete;
  FencedPage& operator=(const FencedPage&) = delete;

  bool ready() const { return base_ != nullptr; }
  size_t pixels() const { return pages_ * page_ / sizeof(PXDATA); }
  PXDATA* begin() { return reinterpret_cast<PXDATA*>(base_ + page_); }
  PXDATA* end() { return begin() + pixels(); }

 private:
  size_t page_, pages_;
  char* base_ = nullptr;
};

class Fenced : public testing::TestWithParam<Variant> {};

// Areas and runs placed against pages that may not be touched, at their start
// and at their end, for every short width and the widths around the length
// from which rows walk from a 64-byte boundary, in every export. A read past
// the area (a vector load that overhangs the last pixel, say) faults.
TEST_P(Fenced, AreasAgainstTheFenceReadNothingBeyond) {
  const Variant& v = GetParam();
  constexpr int aligned = int(simd::aligned_walk_pixels);
  const size_t pages = 2 * (aligned + 17) * sizeof(PXDATA) / size_t(sysconf(_SC_PAGESIZE)) + 1;
  FencedPage pixels(PROT_NONE, pages), mask(PROT_NONE, pages);
  ASSERT_TRUE(pixels.ready() && mask.ready());
  std::vector<int> widths;
  for (int w = 1; w <= 40; ++w) widths.push_back(w);
  for (int w = aligned - 1; w <= aligned + 17; ++w) widths.push_back(w);
  for (int w : widths) {
    SCOPED_TRACE(testing::Message() << "width " << w);
    // Two rows of w pixels back to back, ending at the fence and starting at it.
    for (bool at_end : {true, false}) {
      PXDATA* area = at_end ? pixels.end() - 2 * w : pixels.begin();
      PXDATA* mask_area = at_end ? mask.end() - 2 * w : mask.begin();
      const uint32_t last = area[2 * w - 1].value;
      v.fill(area, w, 2, w, 2, 0, 0x010203);
      EXPECT_EQ(area[2 * w - 1].value, v.expect(last, last, 0, 0x010203));
      for (int fill_unmarked : {0, 1})
        v.masked_fill(area, mask_area, w, 2, w, 2, w, 2, 50, 0x010203, 0x040506, fill_unmarked);
      v.feed_out(area, 2 * w, 50, 0x010203);
      v.feed_in(area, mask_area, 2 * w, 50, 0x010203);
    }
  }
}

// Without fillUnmarked the pixels of unmarked mask pixels are neither read nor
// written: here they lie in the fence, after the marked pixels of the row
// (past the page's end) or before them (ahead of its start), for every short
// width and split. Only the SSE2 rows read them (and discard what they read),
// having no masked loads: for them the fence may be read, and faults on a
// write.
TEST_P(Fenced, UnmarkedPixelsInTheFenceAreNotTouched) {
  const Variant& v = GetParam();
  const simd::Path path = v.mmx ? kernels::mmx_rows_path() : kernels::plain_rows_path();
  FencedPage pixels(path == simd::Path::sse2 ? PROT_READ : PROT_NONE);
  ASSERT_TRUE(pixels.ready());
  for (bool marked_first : {true, false}) {
    for (int w = 1; w <= 40; ++w) {
      for (int marked = 0; marked <= w; ++marked) {
        SCOPED_TRACE(testing::Message() << "width " << w << ", marked " << marked
                                        << (marked_first ? " first" : " last"));
        const int first_marked = marked_first ? 0 : w - marked;
        PXDATA* row = marked_first ? pixels.end() - marked : pixels.begin() - first_marked;
        std::vector<PXDATA> mask(size_t(w), PXDATA{0xFF00FFFFu});  // unmarked: byte 2 is 0
        std::vector<uint32_t> blended(static_cast<size_t>(w));
        for (int i = first_marked; i < first_marked + marked; ++i) {
          mask[i].value = 0x00010000u;
          blended[i] = v.expect(row[i].value, row[i].value, 30, 0x336699);
        }
        v.masked_fill(row, mask.data(), w, 1, w, 1, w, 1, 30, 0x336699, 0x102030, 0);
        for (int i = first_marked; i < first_marked + marked; ++i)
          ASSERT_EQ(row[i].value, blended[i]) << i;
      }
    }
  }
}

// A band whose first row lies 2^31 pixels into its buffer: offsets that
// overflowed int arithmetic would point far before the buffer. Only the two
// rows' pages of a large reservation are made accessible.
class FarRows {
 public:
  static constexpr ptrdiff_t stride = ptrdiff_t{1} << 20;
  static constexpr int first_row = 2048;  // first_row * stride == 2^31

  FarRows() : page_(size_t(sysconf(_SC_PAGESIZE))), size_((first_row + 2) * stride * 4) {
    void* block = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return;
    base_ = static_cast<PXDATA*>(block);
    for (int j = 0; j < 2; ++j)
      if (mprotect(row(j), page_, PROT_READ | PROT_WRITE) != 0) return;
    ready_ = true;
  }
  ~FarRows() {
    if (base_) munmap(base_, size_);
  }
  FarRows(const FarRows&) = delete;
  FarRows& operator=(const FarRows&) = delete;

  bool ready() const { return ready_; }
  PXDATA* base() { return base_; }
  PXDATA* row(int j) { return base_ + (first_row + j) * stride; }

 private:
  size_t page_, size_;
  PXDATA* base_ = nullptr;
  bool ready_ = false;
};

TEST_P(Fenced, BandsFarIntoLargeBuffersAreReached) {
  if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
  const Variant& v = GetParam();
  FarRows pixels, mask;
  ASSERT_TRUE(pixels.ready() && mask.ready());
  const int end_row = FarRows::first_row + 2, stride = int(FarRows::stride);
  for (int j = 0; j < 2; ++j) {
    pixels.row(j)[3].value = 0x7F102030;
    mask.row(j)[3].value = 0x00FF0000;
  }
  v.fill(pixels.base(), 4, 2, stride, end_row, 0, 0x0A0B0C);
  v.masked_fill(pixels.base(), mask.base(), 4, 2, stride, end_row, stride, end_row, 0, 0x445566,
                0, 0);
  for (int j = 0; j < 2; ++j)
    EXPECT_EQ(pixels.row(j)[3].value, v.expect(0x7F0C0B0A, 0x7F0C0B0A, 0, 0x445566)) << j;
}

INSTANTIATE_TEST_SUITE_P(, Fenced,
                         testing::Values(plain_variant, mmx_variant, plain_lookup_variant),
                         variant_name);

}  // namespace
}  // namespace kvrn::test
