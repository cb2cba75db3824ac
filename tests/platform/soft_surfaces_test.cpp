// SPDX-License-Identifier: MIT
// The software platform's own behaviour and its test instruments: handle
// validation, live object counts, recording, failure injection, metrics,
// compatible bitmaps, the stretch modes and use from many threads.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <thread>
#include <vector>

#include "KVRNimage/platform/dib_header.h"
#include "KVRNimage/platform/soft/instrument.h"
#include "tests/support/surfaces.h"

namespace {

using kvrn::soft::Call;
using kvrn::soft::live_objects;
using kvrn::soft::Op;
using kvrn::test::Surface;
using kvrn::test::Window;

// The library's own header of 32-bit bottom-up sections.
constexpr auto header32 = kvrn::bottom_up_32bit_header;

// Injected failures and metric overrides stay in force after the call that sets them, so a test
// that uses either belongs on this fixture. TearDown also runs when an ASSERT has ended the test
// body early, which code at the end of the body would not.
class Instruments : public testing::Test {
 protected:
  void TearDown() override {
    kvrn::soft::clear_failures();
    kvrn::soft::clear_system_metrics();
  }
};

// The kinds of handle an operation takes, as bits; `screen` where a null
// device context stands for the screen's.
enum Takes : unsigned { dc = 1, bitmap = 2, brush = 4, window = 8, screen = 16 };

// `takes` is matched against the `kind` bits of a handle. With no bit in common, `run` must return
// false. An operation that creates something deletes it again before it reports success, so an
// unexpected success leaves no object behind.
struct Operation {
  const char* name;
  unsigned takes;
  std::function<bool(void*)> run;  // with the handle under test; true on success
};

// Every operation that takes a device context, bitmap, brush or window, with
// the handle under test in one place and good objects elsewhere.
std::vector<Operation> operations_on(HDC good_dc, HBITMAP good_bitmap, HBRUSH good_brush) {
  // These are static because the lambdas run after this function has returned. Locals would be
  // gone by then, while statics can be used without being captured.
  static uint32_t buffer[16];
  static BITMAPINFO info = header32(2, 2);
  static const RECT rect{0, 0, 1, 1};
  // The good handles are captured by value, so the objects behind them must outlive the returned
  // list.
  return {
      {"CreateCompatibleDC", dc | screen, [](void* h) {
         HDC made = CreateCompatibleDC(static_cast<HDC>(h));
         return made && DeleteDC(made);
       }},
      {"DeleteDC", dc, [](void* h) { return DeleteDC(static_cast<HDC>(h)) != 0; }},
      {"CreateCompatibleBitmap", dc | screen, [](void* h) {
         HBITMAP made = CreateCompatibleBitmap(static_cast<HDC>(h), 2, 2);
         return made && DeleteObject(made);
       }},
      {"SelectObject into", dc, [good_bitmap](void* h) {
         return SelectObject(static_cast<HDC>(h), good_bitmap) != nullptr;
       }},
      {"SelectObject of", bitmap | brush, [good_dc](void* h) { return SelectObject(good_dc, h) != nullptr; }},
      {"GetCurrentObject", dc,
       [](void* h) { return GetCurrentObject(static_cast<HDC>(h), OBJ_BITMAP) != nullptr; }},
      {"GetObjectA", bitmap, [](void* h) {
         BITMAP description;
         return GetObjectA(h, sizeof description, &description) != 0;
       }},
      {"DeleteObject", bitmap | brush, [](void* h) { return DeleteObject(h) != 0; }},
      {"BitBlt to", dc, [good_dc](void* h) {
         return BitBlt(static_cast<HDC>(h), 0, 0, 1, 1, good_dc, 0, 0, SRCCOPY) != 0;
       }},
      {"BitBlt from", dc, [good_dc](void* h) {
         return BitBlt(good_dc, 0, 0, 1, 1, static_cast<HDC>(h), 0, 0, SRCCOPY) != 0;
       }},
      {"StretchBlt", dc, [good_dc](void* h) {
         // Only the source is under test here. The good device context is the destination.
         return StretchBlt(good_dc, 0, 0, 1, 1, static_cast<HDC>(h), 0, 0, 2, 2, SRCCOPY) != 0;
       }},
      {"SetStretchBltMode", dc,
       [](void* h) { return SetStretchBltMode(static_cast<HDC>(h), HALFTONE) != 0; }},
      {"SetBrushOrgEx", dc,
       [](void* h) { return SetBrushOrgEx(static_cast<HDC>(h), 0, 0, nullptr) != 0; }},
      {"GetDIBits from dc", dc, [good_bitmap](void* h) {
         return GetDIBits(static_cast<HDC>(h), good_bitmap, 0, 1, buffer, &info, DIB_RGB_COLORS) != 0;
       }},
      {"GetDIBits of", bitmap, [good_dc](void* h) {
         return GetDIBits(good_dc, static_cast<HBITMAP>(h), 0, 1, buffer, &info, DIB_RGB_COLORS) != 0;
       }},
      {"SetDIBits into", bitmap, [good_dc](void* h) {
         return SetDIBits(good_dc, static_cast<HBITMAP>(h), 0, 1, buffer, &info, DIB_RGB_COLORS) != 0;
       }},
      {"FillRect in", dc, [good_brush](void* h) {
         return FillRect(static_cast<HDC>(h), &rect, good_brush) != 0;
       }},
      {"FillRect with", brush, [good_dc](void* h) {
         return FillRect(good_dc, &rect, static_cast<HBRUSH>(h)) != 0;
       }},
      {"GetClientRect", window, [](void* h) {
         RECT r;
         return GetClientRect(static_cast<HWND>(h), &r) != 0;
       }},
      {"GetWindowRect", window, [](void* h) {
         RECT r;
         return GetWindowRect(static_cast<HWND>(h), &r) != 0;
       }},
      {"ScreenToClient", window, [](void* h) {
         POINT p{};
         return ScreenToClient(static_cast<HWND>(h), &p) != 0;
       }},
      {"CreateWindowExA in", window, [](void* h) {
         // A WS_CHILD window needs a parent, so a null handle has to fail here as well. That is
         // why `takes` has no `screen` bit for this entry.
         HWND made = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 1, 1, static_cast<HWND>(h),
                                     nullptr, nullptr, nullptr);
         return made && DestroyWindow(made);
       }},
      {"DestroyWindow", window, [](void* h) { return DestroyWindow(static_cast<HWND>(h)) != 0; }},
  };
}

// Pairs each operation with each handle whose kind it does not take and expects failure. The
// handles include freed ones, null, an address that no create call returned, and live objects of
// another kind.
TEST_F(Instruments, UnknownFreedAndWrongKindHandlesFail) {
  Surface surface(2, 2);
  HDC freed_dc = CreateCompatibleDC(nullptr);
  DeleteDC(freed_dc);
  HBITMAP freed_bitmap = CreateCompatibleBitmap(nullptr, 1, 1);
  DeleteObject(freed_bitmap);
  HBRUSH good_brush = CreateSolidBrush(0x123456);
  Window good_window(0, 0, 10, 10);
  int not_an_object = 0;
  struct Handle {
    const char* name;
    unsigned kind;
    void* value;
  };
  // A kind of 0 shares no bit with any operation, so the freed handles and the stack address are
  // tried on all of them. Null carries only `screen`, so it is skipped just where it stands for
  // the screen's device context.
  const Handle handles[] = {
      {"freed dc", 0, freed_dc},          {"freed bitmap", 0, freed_bitmap},
      {"null", screen, nullptr},          {"stack address", 0, &not_an_object},
      {"dc", dc, surface.dc()},           {"bitmap", bitmap, surface.bitmap()},
      {"brush", brush, good_brush},       {"window", window, good_window.get()},
  };
  for (const Operation& operation : operations_on(surface.dc(), surface.bitmap(), good_brush)) {
    for (const Handle& handle : handles) {
      // CreateCompatibleDC takes dc | screen, which is 17. Null (16) gives 17 & 16 = 16 and is
      // skipped, while a brush (4) gives 17 & 4 = 0 and must be refused.
      if (operation.takes & handle.kind) continue;
      EXPECT_FALSE(operation.run(handle.value)) << operation.name << " with a " << handle.name;
    }
  }
  // The good objects took part in many refused calls, among them attempts to select wrong handles
  // into this device context. Its bitmap must still be the selected one.
  EXPECT_EQ(GetCurrentObject(surface.dc(), OBJ_BITMAP), surface.bitmap()) << "still intact";
  DeleteObject(good_brush);
}

TEST_F(Instruments, LiveCountsFollowCreationAndRelease) {
  const auto before = live_objects();
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info = header32(3, 3);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HBITMAP compatible = CreateCompatibleBitmap(dc, 3, 3);
  HBRUSH brush = CreateSolidBrush(0);
  // Starting from a copy of `before` means the comparison also checks that the other counts did
  // not move. The section and the compatible bitmap both count as bitmaps, hence 2.
  auto during = before;
  during.device_contexts += 1;
  during.bitmaps += 2;
  during.brushes += 1;
  EXPECT_EQ(live_objects(), during);

  // SelectObject returns the bitmap that was selected until now. On a fresh device context that is
  // the default one, so `stock` names it for the checks below.
  HGDIOBJ stock = SelectObject(dc, section);
  EXPECT_TRUE(DeleteObject(stock)) << "the default bitmap is a stock object";
  EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 5), stock) << "so is the bitmap of an empty size";
  EXPECT_FALSE(DeleteObject(section)) << "selected bitmaps are not deleted";
  EXPECT_EQ(live_objects(), during) << "neither failed nor stock deletions release anything";
  // The device context goes first because it still has `section` selected. Once it is gone, the
  // same DeleteObject call that failed above succeeds.
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(section));
  EXPECT_TRUE(DeleteObject(compatible));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(live_objects(), before);
}

TEST_F(Instruments, RecordsEachCallWithItsArguments) {
  Surface src(4, 4), dest(4, 4);
  HBRUSH brush = CreateSolidBrush(0x00102030);
  BITMAPINFO info = header32(4, 4);
  std::array<uint32_t, 16> buffer{};
  POINT point{7, -3};
  Window window(0, 0, 5, 5);
  // Made after the surfaces, brush, header and window, so the calls that set those up do not
  // appear among the expected ones.
  kvrn::soft::Recorder recorder;
  const RECT rect{1, 2, 3, 4};
  // The block reaches far outside the 4 by 4 destination. The record must hold the numbers as
  // passed, not the clipped ones.
  BitBlt(dest.dc(), 0, -20, 100, 80, src.dc(), 1, 2, SRCCOPY);
  FillRect(dest.dc(), &rect, brush);
  // A null brush makes FillRect fail, yet the call is still recorded, with -1 where the brush
  // colour would be.
  FillRect(dest.dc(), &rect, nullptr);
  GetDIBits(src.dc(), src.bitmap(), 2, 3, buffer.data(), &info, DIB_RGB_COLORS);
  ScreenToClient(window.get(), &point);
  StretchBlt(dest.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 4, 4, SRCCOPY);
  GetSystemMetrics(SM_CYHSCROLL);
  const std::vector<Call> expected = {
      {Op::BitBlt, {0, -20, 100, 80, 1, 2, SRCCOPY}},
      {Op::FillRect, {1, 2, 3, 4, 0x00102030}},
      {Op::FillRect, {1, 2, 3, 4, -1}},
      {Op::GetDIBits, {2, 3, 4, 4, 32, DIB_RGB_COLORS}},
      {Op::ScreenToClient, {7, -3}},
      {Op::StretchBlt, {0, 0, 2, 2, 0, 0, 4, 4, SRCCOPY}},
      {Op::GetSystemMetrics, {SM_CYHSCROLL}},
  };
  // An ASSERT, because the loop below indexes both lists and would run past the end of a shorter
  // recording.
  ASSERT_EQ(recorder.calls().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(recorder.calls()[i], expected[i]) << kvrn::soft::to_string(recorder.calls()[i]);
  DeleteObject(brush);
}

// The platform refuses headers of more than one plane; so does this one for
// scan-line transfers, where the real API has been seen to accept two.
TEST(ScanLines, HeadersOfMoreThanOnePlaneAreRefused) {
  Surface surface(2, 2);
  BITMAPINFO info = header32(2, 2);
  // The plane count is the only field changed from the usual header. Both calls return the number
  // of scan lines transferred, so 0 means refused.
  info.bmiHeader.biPlanes = 2;
  std::array<uint32_t, 4> lines{};
  EXPECT_EQ(GetDIBits(surface.dc(), surface.bitmap(), 0, 2, lines.data(), &info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(SetDIBits(surface.dc(), surface.bitmap(), 0, 2, lines.data(), &info, DIB_RGB_COLORS), 0);
}

TEST_F(Instruments, InjectedFailuresDoNothing) {
  const auto before = live_objects();
  // The count starts at the next call of that operation, so 1 fails the very next one.
  kvrn::soft::fail_nth_call(Op::CreateDIBSection, 1);
  BITMAPINFO info = header32(2, 2);
  // Starts out non-null so that the null expected below shows the failed call cleared it.
  void* bits = &info;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_EQ(live_objects(), before);

  Surface src(2, 2), dest(2, 2);
  // A second baseline, because the two surfaces now hold live objects of their own.
  const auto with_surfaces = live_objects();
  src.fill(0x11111111);
  kvrn::soft::fail_nth_call(Op::BitBlt, 1);
  EXPECT_FALSE(BitBlt(dest.dc(), 0, 0, 2, 2, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dest.pixel(0, 0), 0u);

  kvrn::soft::fail_calls_with_first_arg(Op::GetDIBits, 1);
  // The 7s are markers: a failed read must leave them, and the successful one replaces the first
  // with the source pixel.
  std::array<uint32_t, 2> line = {7, 7};
  EXPECT_EQ(GetDIBits(src.dc(), src.bitmap(), 1, 1, line.data(), &info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(line[0], 7u);
  EXPECT_EQ(GetDIBits(src.dc(), src.bitmap(), 0, 1, line.data(), &info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(line[0], 0x11111111u);

  kvrn::soft::fail_nth_call(Op::CreateCompatibleDC, 1);
  EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
  EXPECT_EQ(live_objects(), with_surfaces);
}

// An override is seen only by the thread that set it. The second thread still reads the default of
// 17, and so does this one after clearing.
TEST_F(Instruments, ScrollBarMetricsCanBeSetPerThread) {
  kvrn::soft::set_system_metric(SM_CXVSCROLL, 21);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 21);
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 17);
  int elsewhere = 0;
  // Joined at once, so `elsewhere` is written before it is read.
  std::thread([&] { elsewhere = GetSystemMetrics(SM_CXVSCROLL); }).join();
  EXPECT_EQ(elsewhere, 17);
  kvrn::soft::clear_system_metrics();
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(0), 0) << "other metrics are not provided";
}

// Stretches on the software platform: HALFTONE averages the source area
// under each destination pixel, rounded; the other modes copy one source
// pixel to each, repeating pixels to enlarge and dropping them to reduce.
TEST(Stretch, HalftoneAveragesTheCoveredArea) {
  // Each destination pixel covers 1.5 source pixels: (0 + 90 / 2) / 1.5 = 30 and (90 / 2 + 180) /
  // 1.5 = 150. Multiplying by 0x010101 puts the grey in all three colour bytes.
  Surface src(3, 1), dest(2, 1);
  const uint32_t greys[] = {0, 90, 180};
  for (int x = 0; x < 3; ++x) src.pixel(x, 0) = 0xFF000000 | greys[x] * 0x010101;
  EXPECT_EQ(SetStretchBltMode(dest.dc(), HALFTONE), 1) << "BLACKONWHITE before";
  ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, 2, 1, src.dc(), 0, 0, 3, 1, SRCCOPY));
  // Pixel 0 covers source pixels 0 and half of 1; pixel 1 the other half and 2.
  EXPECT_EQ(dest.pixel(0, 0), 30 * 0x010101u);
  // The expected words have a top byte of 0 although the source's is 0xFF: averaging does not
  // carry that byte over.
  EXPECT_EQ(dest.pixel(1, 0), 150 * 0x010101u);

  Surface square(4, 4), half(2, 2);
  // Each 2 by 2 quarter becomes one destination pixel. Their sums are 1, 3, 803 and 35, and
  // dividing by 4 gives means on both sides of a half.
  const uint32_t blues[4][4] = {{0, 0, 1, 1}, {0, 1, 1, 0}, {200, 201, 9, 9}, {201, 201, 9, 8}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) square.pixel(x, y) = blues[y][x];
  SetStretchBltMode(half.dc(), HALFTONE);
  StretchBlt(half.dc(), 0, 0, 2, 2, square.dc(), 0, 0, 4, 4, SRCCOPY);
  EXPECT_EQ(half.pixel(0, 0), 0u);    // 1/4 rounds down
  EXPECT_EQ(half.pixel(1, 0), 1u);    // 3/4 rounds up
  EXPECT_EQ(half.pixel(0, 1), 201u);  // 200.75
  EXPECT_EQ(half.pixel(1, 1), 9u);    // 8.75

  // Extents far beyond both surfaces: pixel (0, 0) averages the part of the
  // source that exists, in good time; the others cover none of it.
  half.fill(0xEEEEEEEE);
  // Each destination pixel spans 10^9 source columns and rows, so visiting them one by one would
  // not finish. Pixel (0, 0) takes in the whole 4 by 4 surface, while pixel (1, 1) begins at
  // column and row 10^9 and keeps its old value.
  ASSERT_TRUE(StretchBlt(half.dc(), 0, 0, 2, 2, square.dc(), 0, 0, 2000000000, 2000000000, SRCCOPY));
  EXPECT_EQ(half.pixel(0, 0), 53u);  // the mean of all sixteen, 52.6875
  EXPECT_EQ(half.pixel(1, 1), 0xEEEEEEEEu);
}

TEST(Stretch, OtherModesRepeatOrDropWholePixels) {
  Surface src(2, 1), dest(5, 1);
  src.pixel(0, 0) = 0xAA000001;
  src.pixel(1, 0) = 0xBB000002;
  dest.fill(0xEEEEEEEE);
  // The refused mode must not take effect: the stretch that follows still copies whole pixels.
  EXPECT_EQ(SetStretchBltMode(dest.dc(), 7), 0) << "no such mode";
  // Five columns from x = 1, the last one beyond the destination: column i
  // repeats source pixel floor(i * 2 / 5).
  ASSERT_TRUE(StretchBlt(dest.dc(), 1, 0, 5, 1, src.dc(), 0, 0, 2, 1, SRCCOPY));
  // Columns 0 to 4 take source pixels 0, 0, 0, 1, 1 and land on x = 1 to 5, where x = 5 is cut
  // off. The top bytes 0xAA and 0xBB arrive too, since words are copied whole here.
  const uint32_t expected[] = {0xEEEEEEEE, 0xAA000001, 0xAA000001, 0xAA000001, 0xBB000002};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dest.pixel(x, 0), expected[x]) << x;
  // A negative extent mirrors the block that ends at x = 3.
  dest.fill(0xEEEEEEEE);
  ASSERT_TRUE(StretchBlt(dest.dc(), 3, 0, -4, 1, src.dc(), 0, 0, 2, 1, SRCCOPY));
  // Columns are counted leftwards from x = 3 and take source pixels floor(i * 2 / 4) = 0, 0, 1, 1.
  // So x = 3 and 2 show the first pixel, and x = 1 and 0 the second.
  const uint32_t mirrored[] = {0xBB000002, 0xBB000002, 0xAA000001, 0xAA000001, 0xEEEEEEEE};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(dest.pixel(x, 0), mirrored[x]) << x;
  // A reduction keeps the last source pixel of each group.
  Surface wide(5, 1), narrow(2, 1);
  for (int x = 0; x < 5; ++x) wide.pixel(x, 0) = static_cast<uint32_t>(x);
  // Source pixel s belongs to group floor(s * 2 / 5), so 0, 1, 2 form the first group and 3, 4 the
  // second. Their last members are 2 and 4.
  StretchBlt(narrow.dc(), 0, 0, 2, 1, wide.dc(), 0, 0, 5, 1, SRCCOPY);
  EXPECT_EQ(narrow.pixel(0, 0), 2u);
  EXPECT_EQ(narrow.pixel(1, 0), 4u);
}

TEST(CompatibleBitmaps, TakeTheDepthOfTheDeviceContextsBitmap) {
  Surface narrow(2, 2, 24);
  HDC fresh = CreateCompatibleDC(nullptr);
  struct Case {
    HDC dc;
    int width, height;
    int bits, width_bytes, described_width;
  };
  // Rows are padded to 2 bytes at each depth: 5 pixels take 20 bytes at 32 bits, 1 byte padded to
  // 2 at 1 bit, and 15 bytes padded to 16 at 24 bits.
  const Case cases[] = {
      {nullptr, 5, 3, 32, 20, 5},       // the screen's depth
      {fresh, 5, 3, 1, 2, 5},           // the default monochrome bitmap's
      {narrow.dc(), 5, 3, 24, 16, 5},   // rows padded to 2 bytes
  };
  for (const Case& c : cases) {
    HBITMAP bitmap = CreateCompatibleBitmap(c.dc, c.width, c.height);
    ASSERT_NE(bitmap, nullptr);
    BITMAP description{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(description.bmBitsPixel, c.bits);
    EXPECT_EQ(description.bmWidthBytes, c.width_bytes);
    EXPECT_EQ(description.bmWidth, c.described_width);
    EXPECT_EQ(description.bmBits, nullptr) << "not a section";
    DeleteObject(bitmap);
  }
  // A negative width is refused, unlike an empty size, which yields the stock bitmap.
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, -1, 3), nullptr);
  DeleteDC(fresh);
}

TEST(CompatibleBitmaps, MonochromeKeepsWhiteAndTurnsOtherColoursBlack) {
  Surface colour(3, 1);
  // The first two pixels are white with different top bytes, and the third is one step short of
  // white in green. Only the colour bytes decide, and only exact white counts.
  colour.pixel(0, 0) = 0x00FFFFFF;
  colour.pixel(1, 0) = 0xAAFFFFFF;
  colour.pixel(2, 0) = 0x00FFFEFF;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP mono = CreateCompatibleBitmap(dc, 3, 1);
  HGDIOBJ previous = SelectObject(dc, mono);
  BitBlt(dc, 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY);
  // Wipes the originals so that what is read back can only come from the monochrome bitmap. White
  // returns as 0x00FFFFFF, without the 0xAA top byte.
  colour.fill(0x12345678);
  BitBlt(colour.dc(), 0, 0, 3, 1, dc, 0, 0, SRCCOPY);
  EXPECT_EQ(colour.pixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(colour.pixel(1, 0), 0x00FFFFFFu);
  EXPECT_EQ(colour.pixel(2, 0), 0u);
  // The bitmap has to be deselected first, because a selected bitmap is not deleted.
  SelectObject(dc, previous);
  DeleteObject(mono);
  DeleteDC(dc);
}

// Threads drawing on surfaces of their own, all reading one shared source.
TEST(Threads, TransfersOnDifferentSurfacesRunSideBySide) {
  // The inner block ends before the final comparison, so the shared surface has been destroyed by
  // the time the counts are compared.
  const auto before = live_objects();
  {
    Surface shared(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) shared.pixel(x, y) = static_cast<uint32_t>(y * 16 + x);
    std::vector<std::thread> threads;
    // One counter per thread, sized up front. Each thread writes only its own element and the main
    // thread reads them after joining, so no lock is needed.
    std::vector<int> faults(8, 0);
    for (int t = 0; t < 8; ++t) {
      // `t` is captured by value because the loop goes on changing it. The rest is captured by
      // reference and outlives the threads, which are joined inside this block.
      threads.emplace_back([&, t] {
        for (int round = 0; round < 50; ++round) {
          Surface own(16, 16, t % 2 ? 24 : 32);
          // A COLORREF keeps red in its low byte, while a 32-bit pixel word keeps it in bits 16 to
          // 23. Thread 3's brush therefore reads back as 0x00030000.
          HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(t));
          const RECT rect{0, 0, 16, 8};
          FillRect(own.dc(), &rect, brush);
          BitBlt(own.dc(), 0, 8, 16, 8, shared.dc(), 0, 8, SRCCOPY);
          BITMAPINFO info = header32(16, 16);
          std::vector<uint32_t> rows(16 * 16);
          if (GetDIBits(own.dc(), own.bitmap(), 0, 16, rows.data(), &info, DIB_RGB_COLORS) != 16) ++faults[t];
          // Scan line 15 is the top row (the brush), scan line 0 the bottom one.
          if (rows[15 * 16] != (static_cast<uint32_t>(t) << 16)) ++faults[t];
          if (rows[5] != 15 * 16 + 5) ++faults[t];
          DeleteObject(brush);
        }
      });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
  }
  EXPECT_EQ(live_objects(), before);
}

}  // namespace
