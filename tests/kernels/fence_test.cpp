// SPDX-License-Identifier: MIT
// Address checks through the page protection of the host (POSIX, or Windows
// under Wine): nothing outside an area is read, the pixels of unmarked mask
// pixels are not touched, and areas far into large buffers are found where
// they are. On Windows the DLL's own exports are checked as well, looked up
// by the names hosts use.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/kernels/rows.h"
#include "KVRNimage/simd/path.h"
#include "KVRNimage/simd/tuning.h"
#include "tests/kernels/lookup_variant.h"
#include "tests/kernels/reference.h"

namespace kvrn::test {
namespace {

enum class Access { none, read, read_write };

// A range of the address space reserved with no access, of which parts are
// then opened for reading, or for reading and writing. Any access to a part
// not opened for it faults.
class Pages {
 public:
  explicit Pages(size_t bytes) : bytes_(bytes) {
#if defined(_WIN32)
    base_ = static_cast<char*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS));
#else
    void* block =
        mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block != MAP_FAILED) base_ = static_cast<char*>(block);
#endif
  }
  ~Pages() {
#if defined(_WIN32)
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
#else
    if (base_) munmap(base_, bytes_);
#endif
  }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  static size_t page_size() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return size_t(sysconf(_SC_PAGESIZE));
#endif
  }

  char* base() const { return base_; }

  // Opens the whole pages from `at` for `bytes` bytes.
  bool open(char* at, size_t bytes, Access access) {
#if defined(_WIN32)
    const DWORD protection = access == Access::read_write ? PAGE_READWRITE : PAGE_READONLY;
    return access == Access::none ||
           VirtualAlloc(at, bytes, MEM_COMMIT, protection) != nullptr;
#else
    const int protection = access == Access::read_write ? PROT_READ | PROT_WRITE
                           : access == Access::read     ? PROT_READ
                                                        : PROT_NONE;
    return mprotect(at, bytes, protection) == 0;
#endif
  }

 private:
  size_t bytes_;
  char* base_ = nullptr;
};

// Read-write pages (one, or `pages`) between two pages that fault on any
// access, or with fence Access::read on any write.
class FencedPage {
 public:
  explicit FencedPage(Access fence = Access::none, size_t pages = 1)
      : page_(Pages::page_size()), pages_(pages), block_((pages + 2) * page_) {
    if (!block_.base()) return;
    if (!block_.open(block_.base(), page_, fence) ||
        !block_.open(block_.base() + (pages_ + 1) * page_, page_, fence) ||
        !block_.open(block_.base() + page_, pages_ * page_, Access::read_write))
      return;
    for (size_t i = 0; i < pixels(); ++i) begin()[i].value = 0x7F102030u + uint32_t(i);
    ready_ = true;
  }

  bool ready() const { return ready_; }
  size_t pixels() const { return pages_ * page_ / sizeof(PXDATA); }
  PXDATA* begin() { return reinterpret_cast<PXDATA*>(block_.base() + page_); }
  PXDATA* end() { return begin() + pixels(); }

 private:
  size_t page_, pages_;
  Pages block_;
  bool ready_ = false;
};

#if defined(_WIN32)
// A fault in a fence ends the program at once, naming the test and the
// address: this build of GoogleTest catches no such fault, and left to the
// platform, its debugger would keep the program waiting.
LONG WINAPI report_fault(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  if (record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return EXCEPTION_CONTINUE_SEARCH;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::fprintf(stderr, "%s.%s: %s of the fenced address %p\n", test ? test->test_suite_name() : "",
               test ? test->name() : "", record.ExceptionInformation[0] ? "write" : "read",
               reinterpret_cast<void*>(record.ExceptionInformation[1]));
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_CONTINUE_SEARCH;
}
const PVOID fault_reporter = AddVectoredExceptionHandler(1, report_fault);
#endif

#if defined(_WIN32) && defined(KVRN_FENCE_DLL)
// The colour kernels of KVRNimage.dll (which sits beside this program), by
// their decorated names; an export not found stays null, and the tests of
// its variant fail.
template <class Fn>
Fn dll_export(const char* decorated) {
  static const HMODULE dll = LoadLibraryA("KVRNimage.dll");
  return dll ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, decorated)))
             : nullptr;
}

std::vector<Variant> dll_variants() {
  return {
      {"dll_plain", false, dll_export<FillFn>(KVRN_NAME_DrawSemiTrans_subNormal),
       dll_export<MaskedFillFn>(KVRN_NAME_DrawSemiTransMJump_subNormal),
       dll_export<FeedInFn>(KVRN_NAME_FeedInNormal),
       dll_export<FeedOutFn>(KVRN_NAME_FeedOutNormal)},
      {"dll_mmx", true, dll_export<FillFn>(KVRN_NAME_DrawSemiTrans_subMMX),
       dll_export<MaskedFillFn>(KVRN_NAME_DrawSemiTransMJump_subMMX),
       dll_export<FeedInFn>(KVRN_NAME_FeedInMMX), dll_export<FeedOutFn>(KVRN_NAME_FeedOutMMX)},
  };
}
#endif

class Fenced : public testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    const Variant& v = GetParam();
    ASSERT_TRUE(v.fill && v.masked_fill && v.feed_in && v.feed_out) << "an export was not found";
  }
};

// Areas and runs placed against pages that may not be touched, at their start
// and at their end, for every short width and the widths around the length
// from which rows walk from a 64-byte boundary, in every export. A read past
// the area (a vector load that overhangs the last pixel, say) faults.
TEST_P(Fenced, AreasAgainstTheFenceReadNothingBeyond) {
  const Variant& v = GetParam();
  constexpr int aligned = int(simd::aligned_walk_pixels);
  const size_t pages = 2 * (aligned + 17) * sizeof(PXDATA) / Pages::page_size() + 1;
  FencedPage pixels(Access::none, pages), mask(Access::none, pages);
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
      // Masks marked throughout, nowhere, and at every other pixel: rows
      // that read unmarked pixels and discard them must still stay inside.
      for (const uint32_t unmarked_every : {0u, 1u, 2u}) {
        for (int i = 0; i < 2 * w; ++i)
          mask_area[i].value = unmarked_every != 0 && i % unmarked_every == 0 ? 0xFF00FFFFu
                                                                              : 0x00010000u;
        for (int fill_unmarked : {0, 1})
          v.masked_fill(area, mask_area, w, 2, w, 2, w, 2, 50, 0x010203, 0x040506, fill_unmarked);
      }
      v.feed_out(area, 2 * w, 50, 0x010203);
      v.feed_in(area, mask_area, 2 * w, 50, 0x010203);
    }
  }
}

// Without fillUnmarked the pixels of unmarked mask pixels are neither read nor
// written: here they lie in the fence, after the marked pixels of the row
// (past the page's end) or before them (ahead of its start), for every short
// width and split, so that the marked run ends at every offset up to 40
// pixels (or 167) before the page boundary, and the unmarked run starts at
// every offset after it. Only the 128-bit rows without masked loads, SSE2
// (the x86-64 baseline, the 64-bit DLL) and NEON, read them and discard what
// they read: for them the fence may be read, and faults on a write. The
// areas test above checks that even they read nothing outside the area.
TEST_P(Fenced, UnmarkedPixelsInTheFenceAreNotTouched) {
  const Variant& v = GetParam();
  const simd::Path path = v.mmx ? kernels::mmx_rows_path() : kernels::plain_rows_path();
  const bool reads_unmarked = path == simd::Path::sse2 || path == simd::Path::neon;
  FencedPage pixels(reads_unmarked ? Access::read : Access::none);
  ASSERT_TRUE(pixels.ready());
  // Short rows, and rows long enough for the plain rule's tables.
  std::vector<int> widths;
  for (int w = 1; w <= 40; ++w) widths.push_back(w);
  constexpr int tabled = int(kernels::lookup_min_pixels);
  for (int w = tabled; w < tabled + 8; ++w) widths.push_back(w);
  for (bool marked_first : {true, false}) {
    for (int w : widths) {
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

  FarRows() : block_(size_t(first_row + 2) * size_t(stride) * 4) {
    if (!block_.base()) return;
    for (int j = 0; j < 2; ++j)
      if (!block_.open(reinterpret_cast<char*>(row(j)), Pages::page_size(), Access::read_write))
        return;
    ready_ = true;
  }

  bool ready() const { return ready_; }
  PXDATA* base() { return reinterpret_cast<PXDATA*>(block_.base()); }
  PXDATA* row(int j) { return base() + (first_row + j) * stride; }

 private:
  Pages block_;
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
#if defined(_WIN32) && defined(KVRN_FENCE_DLL)
INSTANTIATE_TEST_SUITE_P(Dll, Fenced, testing::ValuesIn(dll_variants()), variant_name);
#endif

}  // namespace
}  // namespace kvrn::test
