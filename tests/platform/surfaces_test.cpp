// SPDX-License-Identifier: MIT
// What the library relies on from the drawing operations, checked through
// the operations alone, so that the same tests hold on the real API.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "KVRNimage/platform/dib_header.h"
#include "tests/support/surfaces.h"

namespace {

using kvrn::test::Surface;
using kvrn::test::Window;

// A distinct value per pixel, reserved byte included.
uint32_t pattern(int x, int y) { return 0xA0000000u + (y << 16) + (x << 8) + 0x11 * (x + y + 1); }

void fill_pattern(Surface& surface, uint32_t salt = 0) {
  for (int y = 0; y < surface.height(); ++y)
    for (int x = 0; x < surface.width(); ++x) surface.pixel(x, y) = pattern(x, y) ^ salt;
}

// The library's own header of 32-bit bottom-up sections.
constexpr auto header32 = kvrn::bottom_up_32bit_header;

struct BlitCase {
  int x, y, width, height, src_x, src_y;
};

TEST(BitBlt, CopiesTheBlockClippedToBothSurfaces) {
  const BlitCase cases[] = {
      {1, 1, 2, 2, 0, 0},     // inside
      {-2, -1, 4, 3, 0, 0},   // off the destination's top-left
      {3, 2, 5, 5, 1, 1},     // off its bottom-right
      {0, 0, 4, 3, -1, -2},   // the source from outside its top-left
      {0, 0, 6, 6, 3, 2},     // off the source's bottom-right
      {-1, 1, 6, 1, -2, 0},   // both sides at once
      {4, 0, 2, 2, 0, 0},     // wholly outside
      {0, 0, 0, 3, 0, 0},     // empty
      {3, 2, -2, -1, 3, 2},   // negative extents: the block ends at (3, 2)
  };
  for (const BlitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " size " << c.width << "x"
                                    << c.height << " from " << c.src_x << "," << c.src_y);
    Surface src(5, 4), dest(4, 3);
    fill_pattern(src);
    fill_pattern(dest, 0x0F0F0F0F);
    EXPECT_TRUE(BitBlt(dest.dc(), c.x, c.y, c.width, c.height, src.dc(), c.src_x, c.src_y, SRCCOPY));
    // The block's top-left corners in both surfaces.
    const int left = c.width < 0 ? c.x + c.width + 1 : c.x, top = c.height < 0 ? c.y + c.height + 1 : c.y;
    const int src_left = c.width < 0 ? c.src_x + c.width + 1 : c.src_x;
    const int src_top = c.height < 0 ? c.src_y + c.height + 1 : c.src_y;
    for (int y = 0; y < dest.height(); ++y) {
      for (int x = 0; x < dest.width(); ++x) {
        const int sx = x - left + src_left, sy = y - top + src_top;
        const bool copied = x >= left && x < left + std::abs(c.width) && y >= top &&
                            y < top + std::abs(c.height) && sx >= 0 && sx < src.width() && sy >= 0 &&
                            sy < src.height();
        EXPECT_EQ(dest.pixel(x, y), copied ? pattern(sx, sy) : pattern(x, y) ^ 0x0F0F0F0F)
            << x << "," << y;
      }
    }
  }
}

TEST(BitBlt, OverlappingBlockOfOneSurfaceMovesAsAWhole) {
  for (int shift : {-1, 1}) {
    Surface surface(4, 4);
    fill_pattern(surface);
    BitBlt(surface.dc(), shift, shift, 4, 4, surface.dc(), 0, 0, SRCCOPY);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const int sx = x - shift, sy = y - shift;
        const bool moved = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
        EXPECT_EQ(surface.pixel(x, y), moved ? pattern(sx, sy) : pattern(x, y)) << shift;
      }
    }
  }
}

// One colour exactly representable at every depth, as each depth stores it.
struct Stored {
  int bits;
  std::vector<unsigned char> bytes;
};
const Stored same_colour[] = {
    {32, {0x84, 0x08, 0xFF, 0xAA}},  // reserved byte 0xAA
    {24, {0x84, 0x08, 0xFF}},
    {16, {0x30, 0x7C}},  // 5-5-5: red 31, green 1, blue 16
};

TEST(BitBlt, ConvertsBetweenDepths) {
  for (const Stored& from : same_colour) {
    for (const Stored& to : same_colour) {
      SCOPED_TRACE(testing::Message() << from.bits << " to " << to.bits << " bits");
      Surface src(3, 2, from.bits), dest(3, 2, to.bits);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) std::memcpy(src.pixel_bytes(x, y), from.bytes.data(), from.bytes.size());
      ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 3, 2, src.dc(), 0, 0, SRCCOPY));
      std::vector<unsigned char> expected = to.bytes;
      // Only a 32-bit source gives the reserved byte; other depths give 0.
      if (to.bits == 32) expected[3] = from.bits == 32 ? 0xAA : 0;
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
          EXPECT_EQ(std::vector<unsigned char>(dest.pixel_bytes(x, y), dest.pixel_bytes(x, y) + expected.size()),
                    expected)
              << x << "," << y;
    }
  }
}

TEST(BitBlt, NarrowingKeepsTheHighBitsOfEachChannel) {
  Surface src(1, 1), dest(1, 1, 16);
  src.pixel(0, 0) = 0xFF070F17;
  BitBlt(dest.dc(), 0, 0, 1, 1, src.dc(), 0, 0, SRCCOPY);
  const unsigned char* stored = dest.pixel_bytes(0, 0);
  EXPECT_EQ(stored[0] | stored[1] << 8, (0x07 >> 3) << 10 | (0x0F >> 3) << 5 | (0x17 >> 3));
}

TEST(GetDIBits, WidensEveryFiveBitChannelValue) {
  Surface src(32, 1, 16);
  for (int v = 0; v < 32; ++v) {
    const int word = v << 10 | v << 5 | v;
    src.pixel_bytes(v, 0)[0] = static_cast<unsigned char>(word);
    src.pixel_bytes(v, 0)[1] = static_cast<unsigned char>(word >> 8);
  }
  BITMAPINFO info = header32(32, 1);
  std::array<uint32_t, 32> row{};
  ASSERT_EQ(GetDIBits(src.dc(), src.bitmap(), 0, 1, row.data(), &info, DIB_RGB_COLORS), 1);
  for (uint32_t v = 0; v < 32; ++v) {
    const uint32_t wide = (v << 3) | (v >> 2);
    EXPECT_EQ(row[v], wide << 16 | wide << 8 | wide) << v;
  }
}

TEST(Orientation, PicturesKeepTheirRowsWhicheverWayTheyAreStored) {
  for (bool src_top_down : {false, true}) {
    for (bool dest_top_down : {false, true}) {
      Surface src(2, 3, 32, src_top_down), dest(2, 3, 32, dest_top_down);
      fill_pattern(src);
      BitBlt(dest.dc(), 0, 0, 2, 3, src.dc(), 0, 0, SRCCOPY);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(dest.pixel(x, y), pattern(x, y));
      // Memory order: a bottom-up section keeps the picture's bottom row first.
      EXPECT_EQ(dest.at(0, 0), pattern(0, dest_top_down ? 0 : 2));
    }
  }
}

TEST(ScanLines, CountFromTheBottomRowWhicheverWayTheHeaderRuns) {
  for (bool top_down : {false, true}) {
    for (int header_height : {3, -3}) {
      SCOPED_TRACE(testing::Message() << "top-down section " << top_down << ", header height "
                                      << header_height);
      Surface surface(2, 3, 32, top_down);
      fill_pattern(surface);
      BITMAPINFO info = header32(2, header_height);
      std::array<uint32_t, 4> lines{};
      ASSERT_EQ(GetDIBits(surface.dc(), surface.bitmap(), 0, 2, lines.data(), &info, DIB_RGB_COLORS), 2);
      // Scan lines 0 and 1 are the bottom two rows, stored in the header's order.
      EXPECT_EQ(lines[1], pattern(1, header_height > 0 ? 2 : 1));
      EXPECT_EQ(lines[3], pattern(1, header_height > 0 ? 1 : 2));
      // Line 0 written back as line 2 lands in the top row.
      const int bottom = header_height > 0 ? 0 : 1;
      ASSERT_EQ(SetDIBits(surface.dc(), surface.bitmap(), 2, 1, &lines[2 * bottom], &info, DIB_RGB_COLORS), 1);
      EXPECT_EQ(surface.pixel(1, 0), pattern(1, 2));
    }
  }
}

TEST(ScanLines, HeaderDescribesAPictureLaidFromTheTopLeftCorner) {
  Surface surface(2, 3);
  fill_pattern(surface);
  // Two lines high: its scan line 0 is the bitmap's row 1 from the top.
  BITMAPINFO info = header32(2, 2);
  std::array<uint32_t, 6> lines;
  lines.fill(0x5A5A5A5A);
  ASSERT_EQ(GetDIBits(surface.dc(), surface.bitmap(), 0, 3, lines.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(lines[0], pattern(0, 1));
  EXPECT_EQ(lines[3], pattern(1, 0));
  EXPECT_EQ(lines[4], 0x5A5A5A5Au);
  // Three pixels wide: the column beyond the bitmap comes back black.
  info = header32(3, 3);
  lines.fill(0x5A5A5A5A);
  ASSERT_EQ(GetDIBits(surface.dc(), surface.bitmap(), 0, 2, lines.data(), &info, DIB_RGB_COLORS), 2);
  const std::array<uint32_t, 6> wide = {pattern(0, 2), pattern(1, 2), 0, pattern(0, 1), pattern(1, 1), 0};
  EXPECT_EQ(lines, wide);
}

TEST(ScanLines, RequestRunningPastTheEndMovesTheLinesThatExist) {
  Surface surface(2, 3);
  fill_pattern(surface);
  BITMAPINFO info = header32(2, 3);
  constexpr uint32_t guard = 0x5A5A5A5A;
  std::vector<uint32_t> lines(2 * 5, guard);
  ASSERT_EQ(GetDIBits(surface.dc(), surface.bitmap(), 1, 5, lines.data(), &info, DIB_RGB_COLORS), 2);
  // Scan lines 1 and 2 are picture rows 1 and 0; the buffer beyond is untouched.
  EXPECT_EQ(lines[0], pattern(0, 1));
  EXPECT_EQ(lines[3], pattern(1, 0));
  for (size_t i = 4; i < lines.size(); ++i) EXPECT_EQ(lines[i], guard) << i;

  std::vector<uint32_t> source(2 * 5, 0x01020304);
  EXPECT_EQ(SetDIBits(surface.dc(), surface.bitmap(), 2, 4, source.data(), &info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(surface.pixel(0, 0), 0x01020304u);
  EXPECT_EQ(surface.pixel(0, 1), pattern(0, 1));
}

// A header taller than the bitmap: its lowest scan lines lie below the
// bitmap. Fetched, they come back black and do not count; set, they count as
// set. A fetch starting past the picture moves nothing and succeeds; a set
// there fails.
TEST(ScanLines, PictureTallerThanTheBitmap) {
  Surface surface(2, 3);
  fill_pattern(surface);
  constexpr uint32_t guard = 0x5A5A5A5A;
  BITMAPINFO info = header32(2, 4);
  std::vector<uint32_t> lines(2 * 5, guard);
  EXPECT_EQ(GetDIBits(surface.dc(), surface.bitmap(), 0, 2, lines.data(), &info, DIB_RGB_COLORS), 1);
  EXPECT_EQ(lines[0], 0u) << "line 0 lies below the bitmap";
  EXPECT_EQ(lines[1], 0u);
  EXPECT_EQ(lines[2], pattern(0, 2));
  EXPECT_EQ(lines[4], guard);
  for (UINT start : {4u, 5u}) {
    std::fill(lines.begin(), lines.end(), guard);
    EXPECT_EQ(GetDIBits(surface.dc(), surface.bitmap(), start, 1, lines.data(), &info,
                        DIB_RGB_COLORS), 1);
    EXPECT_EQ(lines[0], guard);
  }
  EXPECT_EQ(SetDIBits(surface.dc(), surface.bitmap(), 4, 1, lines.data(), &info, DIB_RGB_COLORS), 0);

  std::vector<uint32_t> source(2 * 5);
  for (size_t i = 0; i < source.size(); ++i) source[i] = 0x01000000u + static_cast<uint32_t>(i);
  EXPECT_EQ(SetDIBits(surface.dc(), surface.bitmap(), 0, 2, source.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(surface.pixel(0, 2), source[2]) << "line 1 is the bottom row";
  EXPECT_EQ(surface.pixel(0, 1), pattern(0, 1));
}

// A top-down buffer holds the lines from the highest down: for a set, the
// highest of the lines asked for, whether the picture has it or not; for a
// fetch, the highest of the picture's lines among them.
TEST(ScanLines, TopDownBuffersOfLinesRunningPastThePicture) {
  BITMAPINFO info = header32(2, -4);
  std::vector<uint32_t> source(2 * 4);
  for (size_t i = 0; i < source.size(); ++i) source[i] = 0x01000000u + static_cast<uint32_t>(i);
  {
    Surface surface(2, 3);
    fill_pattern(surface);
    ASSERT_NE(SetDIBits(surface.dc(), surface.bitmap(), 1, 4, source.data(), &info, DIB_RGB_COLORS), 0);
    // Buffer row 0 would be line 4, which the picture has not: row 1 (line 3) is its top.
    EXPECT_EQ(surface.pixel(0, 0), source[2]);
    EXPECT_EQ(surface.pixel(0, 2), source[6]);
  }
  {
    Surface surface(2, 3);
    fill_pattern(surface);
    ASSERT_EQ(SetDIBits(surface.dc(), surface.bitmap(), 0, 4, source.data(), &info, DIB_RGB_COLORS), 4);
    EXPECT_EQ(surface.pixel(0, 0), source[0]);
    EXPECT_EQ(surface.pixel(0, 2), source[4]);
    std::vector<uint32_t> lines(2 * 4, 0x5A5A5A5A);
    ASSERT_EQ(GetDIBits(surface.dc(), surface.bitmap(), 1, 4, lines.data(), &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(lines[0], source[0]) << "row 0 holds line 3, the picture's highest";
    EXPECT_EQ(lines[4], source[4]);
  }
}

// Headers are read as far as their size says: the 12-byte core header (16-bit
// fields) describes a bitmap, a size between it and the 40-byte header
// describes nothing, and a header must have one plane.
TEST(Bitmaps, HeadersOfOtherSizesAndPlanes) {
  struct CoreHeader {
    DWORD size;
    WORD width, height, planes, bits;
  };
  static_assert(sizeof(CoreHeader) == 12);
  HDC dc = CreateCompatibleDC(nullptr);
  // Each header in a block of exactly its own size, so that a read past it shows.
  auto core = std::make_unique<CoreHeader>(CoreHeader{12, 3, 2, 1, 32});
  const auto* core_info = reinterpret_cast<const BITMAPINFO*>(core.get());
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, core_info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  BITMAP description{};
  ASSERT_NE(GetObjectA(section, sizeof(BITMAP), &description), 0);
  EXPECT_EQ(description.bmWidth, 3);
  EXPECT_EQ(description.bmHeight, 2);
  EXPECT_EQ(description.bmBitsPixel, 32);
  std::array<uint32_t, 6> lines = {1, 2, 3, 4, 5, 6}, back{};
  EXPECT_EQ(SetDIBits(dc, section, 0, 2, lines.data(), core_info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetDIBits(dc, section, 0, 2, back.data(),
                      reinterpret_cast<BITMAPINFO*>(core.get()), DIB_RGB_COLORS), 2);
  EXPECT_EQ(back, lines);
  for (DWORD size : {16u, 39u}) {
    SCOPED_TRACE(size);
    std::vector<unsigned char> header(size);
    BITMAPINFOHEADER full = header32(3, 2).bmiHeader;
    full.biSize = size;
    std::memcpy(header.data(), &full, size);
    auto* info = reinterpret_cast<BITMAPINFO*>(header.data());
    EXPECT_EQ(CreateDIBSection(dc, info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(GetDIBits(dc, section, 0, 2, back.data(), info, DIB_RGB_COLORS), 0);
  }
  for (WORD planes : {0, 2}) {
    SCOPED_TRACE(planes);
    BITMAPINFO info = header32(3, 2);
    info.bmiHeader.biPlanes = planes;
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  }
  BITMAPINFO no_planes = header32(3, 2);
  no_planes.bmiHeader.biPlanes = 0;
  EXPECT_EQ(GetDIBits(dc, section, 0, 2, back.data(), &no_planes, DIB_RGB_COLORS), 0);
  EXPECT_EQ(SetDIBits(dc, section, 0, 2, lines.data(), &no_planes, DIB_RGB_COLORS), 0);
  EXPECT_TRUE(DeleteObject(section));
  EXPECT_TRUE(DeleteDC(dc));
}

// Every fresh memory device context holds the one stock 1 x 1 monochrome
// bitmap, so what is drawn into one shows in the others.
TEST(Bitmaps, FreshDeviceContextsShareTheStockBitmap) {
  HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
  HGDIOBJ stock = GetCurrentObject(first, OBJ_BITMAP);
  EXPECT_EQ(GetCurrentObject(second, OBJ_BITMAP), stock);
  BITMAP description{};
  ASSERT_NE(GetObjectA(stock, sizeof(BITMAP), &description), 0);
  EXPECT_EQ(description.bmWidth, 1);
  EXPECT_EQ(description.bmBitsPixel, 1);
  BITMAPINFO info = header32(1, 1);
  for (COLORREF colour : {0x00FFFFFFu, 0x00000000u}) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rect{0, 0, 1, 1};
    FillRect(first, &rect, brush);
    DeleteObject(brush);
    uint32_t pixel = 0x12345678;
    ASSERT_EQ(GetDIBits(second, static_cast<HBITMAP>(stock), 0, 1, &pixel,
                        &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(pixel & 0x00FFFFFFu, colour);
  }
  DeleteDC(first);
  DeleteDC(second);
}

TEST(ScanLines, ThirtyTwoBitRowsKeepTheReservedByte) {
  Surface surface(2, 2);
  BITMAPINFO info = header32(2, 2);
  const std::array<uint32_t, 4> rows = {0xAA000001, 0xBB000002, 0xCC000003, 0xDD000004};
  ASSERT_EQ(SetDIBits(surface.dc(), surface.bitmap(), 0, 2, rows.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(surface.pixel(0, 1), rows[0]);
  std::array<uint32_t, 4> back{};
  ASSERT_EQ(GetDIBits(surface.dc(), surface.bitmap(), 0, 2, back.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(back, rows);

  Surface narrow(2, 2, 24);
  std::memset(narrow.memory(), 0x77, static_cast<size_t>(narrow.row_bytes()) * 2);
  ASSERT_EQ(GetDIBits(narrow.dc(), narrow.bitmap(), 0, 2, back.data(), &info, DIB_RGB_COLORS), 2);
  for (uint32_t pixel : back) EXPECT_EQ(pixel, 0x00777777u);
}

TEST(FillRect, FillsWithoutRightAndBottomEdgesClipped) {
  struct Case {
    RECT rect;
    int left, top, right, bottom;  // what is filled
  };
  const Case cases[] = {
      {{1, 1, 3, 2}, 1, 1, 3, 2},
      {{-2, -3, 2, 9}, 0, 0, 2, 3},
      {{3, 2, 1, 1}, 2, 2, 4, 3},  // inverted: from the left and top edges backwards
      {{1, 1, 1, 3}, 0, 0, 0, 0},  // empty
      {{4, 0, 9, 3}, 0, 0, 0, 0},  // beyond the right edge
  };
  HBRUSH brush = CreateSolidBrush(0x00332211);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rect " << c.rect.left << "," << c.rect.top << ","
                                    << c.rect.right << "," << c.rect.bottom);
    Surface surface(4, 3);
    surface.fill(0xFFFFFFFF);
    EXPECT_NE(FillRect(surface.dc(), &c.rect, brush), 0);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) {
        const bool filled = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        // The brush's colour, red in the third byte, reserved byte 0.
        EXPECT_EQ(surface.pixel(x, y), filled ? 0x00112233u : 0xFFFFFFFFu) << x << "," << y;
      }
    }
  }
  DeleteObject(brush);
}

TEST(Bitmaps, SectionsDescribeThemselves) {
  struct Case {
    int bits, width, height, width_bytes;
  };
  for (const Case& c : {Case{32, 5, 3, 20}, Case{24, 5, -3, 16}, Case{16, 5, 3, 12}, Case{24, 4, 1, 12}}) {
    BITMAPINFO info = header32(c.width, c.height);
    info.bmiHeader.biBitCount = static_cast<WORD>(c.bits);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(bits, nullptr);
    BITMAP description;
    std::memset(&description, 0xEE, sizeof description);
    ASSERT_EQ(GetObjectA(section, sizeof(BITMAP), &description), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(description.bmType, 0);
    EXPECT_EQ(description.bmWidth, c.width);
    EXPECT_EQ(description.bmHeight, std::abs(c.height)) << "positive for top-down sections too";
    EXPECT_EQ(description.bmWidthBytes, c.width_bytes);
    EXPECT_EQ(description.bmPlanes, 1);
    EXPECT_EQ(description.bmBitsPixel, c.bits);
    EXPECT_EQ(description.bmBits, bits);
    DeleteObject(section);
  }
}

// Asked with room for a DIBSECTION, a section gives its BITMAP and the
// header it was made with; a smaller buffer gets the BITMAP alone.
TEST(Bitmaps, SectionsDescribeThemselvesAsDIBSections) {
  Surface surface(5, 3);
  DIBSECTION section{};
  ASSERT_EQ(GetObjectA(surface.bitmap(), sizeof section, &section), int{sizeof section});
  EXPECT_EQ(section.dsBm.bmWidth, 5);
  EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
  EXPECT_NE(section.dsBm.bmBits, nullptr);
  EXPECT_EQ(section.dsBmih.biSize, sizeof(BITMAPINFOHEADER));
  EXPECT_EQ(section.dsBmih.biWidth, 5);
  EXPECT_EQ(section.dsBmih.biHeight, 3);
  EXPECT_EQ(section.dsBmih.biBitCount, 32);
  EXPECT_EQ(section.dsBmih.biSizeImage, 5u * 4 * 3);
  EXPECT_EQ(GetObjectA(surface.bitmap(), sizeof(BITMAP) + 6, &section), int{sizeof(BITMAP)});
}

// Without a buffer, GetDIBits describes: a header of depth 0 gets the
// bitmap's size and depth and the bytes of its rows; any other header the
// bytes of its own rows.
TEST(ScanLines, WithoutABufferTheHeaderIsFilledIn) {
  Surface surface(5, 3, 24);
  BITMAPINFO query{};
  query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  EXPECT_NE(GetDIBits(surface.dc(), surface.bitmap(), 0, 3, nullptr, &query, DIB_RGB_COLORS), 0);
  EXPECT_EQ(query.bmiHeader.biWidth, 5);
  EXPECT_EQ(query.bmiHeader.biHeight, 3);
  EXPECT_EQ(query.bmiHeader.biBitCount, 24);
  EXPECT_EQ(query.bmiHeader.biSizeImage, 16u * 3);
  BITMAPINFO own = header32(7, -2);
  own.bmiHeader.biBitCount = 24;
  EXPECT_NE(GetDIBits(surface.dc(), surface.bitmap(), 0, 2, nullptr, &own, DIB_RGB_COLORS), 0);
  EXPECT_EQ(own.bmiHeader.biWidth, 7);
  EXPECT_EQ(own.bmiHeader.biSizeImage, 24u * 2);
}

TEST(Bitmaps, SectionsStartBlack) {
  Surface surface(3, 2, 24);
  for (int i = 0; i < surface.row_bytes() * 2; ++i) EXPECT_EQ(surface.memory()[i], 0) << i;
}

TEST(Bitmaps, ShortDescriptionBufferGetsNothing) {
  Surface surface(2, 2);
  std::array<unsigned char, sizeof(BITMAP)> buffer;
  buffer.fill(0xEE);
  EXPECT_EQ(GetObjectA(surface.bitmap(), sizeof(BITMAP) - 4, buffer.data()), 0);
  for (unsigned char byte : buffer) EXPECT_EQ(byte, 0xEE);
}

TEST(Selection, ABitmapLivesInOneDeviceContextAtATime) {
  HDC first = CreateCompatibleDC(nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  HGDIOBJ original = GetCurrentObject(first, OBJ_BITMAP);
  ASSERT_NE(original, nullptr) << "a new memory device context holds a bitmap";
  BITMAP description{};
  ASSERT_NE(GetObjectA(original, sizeof(BITMAP), &description), 0);
  EXPECT_EQ(description.bmWidth, 1);
  EXPECT_EQ(description.bmHeight, 1);
  EXPECT_EQ(description.bmBitsPixel, 1);

  BITMAPINFO info = header32(2, 2);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(first, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  EXPECT_EQ(SelectObject(first, section), original);
  EXPECT_EQ(GetCurrentObject(first, OBJ_BITMAP), section);
  EXPECT_EQ(SelectObject(second, section), nullptr) << "already selected into the first";
  EXPECT_EQ(SelectObject(first, original), section);
  EXPECT_EQ(SelectObject(second, section), original);
  EXPECT_EQ(GetCurrentObject(second, OBJ_BITMAP), section);
  EXPECT_TRUE(DeleteDC(second));
  EXPECT_TRUE(DeleteObject(section)) << "free again once its device context is gone";
  EXPECT_TRUE(DeleteDC(first));
}

TEST(Windows, GeometryOfTopLevelAndChildWindows) {
  Window top(100, 50, 300, 200);
  Window child(10, 20, 50, 40, top.get());
  ASSERT_NE(top.get(), nullptr);
  ASSERT_NE(child.get(), nullptr);
  auto rect_of = [](auto get, HWND window) {
    RECT rect{-1, -1, -1, -1};
    EXPECT_TRUE(get(window, &rect));
    return std::array<LONG, 4>{rect.left, rect.top, rect.right, rect.bottom};
  };
  using Rect = std::array<LONG, 4>;
  EXPECT_EQ(rect_of(GetClientRect, top.get()), (Rect{0, 0, 300, 200}));
  EXPECT_EQ(rect_of(GetWindowRect, top.get()), (Rect{100, 50, 400, 250}));
  EXPECT_EQ(rect_of(GetClientRect, child.get()), (Rect{0, 0, 50, 40}));
  EXPECT_EQ(rect_of(GetWindowRect, child.get()), (Rect{110, 70, 160, 110}));

  POINT point{115, 60};
  EXPECT_TRUE(ScreenToClient(child.get(), &point));
  EXPECT_EQ(point.x, 5);
  EXPECT_EQ(point.y, -10);
  EXPECT_TRUE(ClientToScreen(top.get(), &point));
  EXPECT_EQ(point.x, 105);
  EXPECT_EQ(point.y, 40);
}

// Point conversions add and subtract the client origin modulo 2^32.
TEST(Windows, PointConversionsWrapAroundAtTheIntLimits) {
  Window top(100, 50, 300, 200);
  ASSERT_NE(top.get(), nullptr);
  POINT point{INT_MIN, INT_MIN + 10};
  EXPECT_TRUE(ScreenToClient(top.get(), &point));
  EXPECT_EQ(point.x, INT_MAX - 99);
  EXPECT_EQ(point.y, INT_MAX - 39);
  EXPECT_TRUE(ClientToScreen(top.get(), &point));
  EXPECT_EQ(point.x, INT_MIN);
  EXPECT_EQ(point.y, INT_MIN + 10);
  point = {INT_MAX, INT_MAX - 20};
  EXPECT_TRUE(ClientToScreen(top.get(), &point));
  EXPECT_EQ(point.x, INT_MIN + 99);
  EXPECT_EQ(point.y, INT_MIN + 29);
}

TEST(Metrics, ScrollBarsHaveTheDefaultSize) {
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 17);
}

}  // namespace
