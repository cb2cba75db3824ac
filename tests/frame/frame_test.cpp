// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <thread>
#include <type_traits>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"

namespace {

// The parameter types are part of each export's decorated name: a change of
// one renames the export a host looks up.
#define KVRN_EXPECT_SIGNATURE(name, ...) \
  static_assert(std::is_same_v<decltype(&name), __VA_ARGS__>, #name)

using Fill = void (*)(PXDATA*, int, int, int, int, int, unsigned long);
using MaskedFill = void (*)(PXDATA*, PXDATA*, int, int, int, int, int, int, int, unsigned long,
                            unsigned long, int);
using FeedIn = void (*)(PXDATA*, PXDATA*, int, int, unsigned long);
using FeedOut = void (*)(PXDATA*, int, int, unsigned long);
using Stretch = int (*)(HDC, int, int, HDC, int, int);
using WindowTile = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*);
using WindowSingle = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*, unsigned long);
using Canvas = void (*)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);

// The check compares whole function types at compile time, return type included, and nothing is
// called. unsigned long and unsigned int stay distinct here even where both are 32 bits wide.
KVRN_EXPECT_SIGNATURE(GetKVRNimage_version, int (*)());
// Both variants of a kernel are held to one alias, which lets a test keep the pair in one array
// and pick by index.
KVRN_EXPECT_SIGNATURE(DrawSemiTrans_subNormal, Fill);
KVRN_EXPECT_SIGNATURE(DrawSemiTrans_subMMX, Fill);
KVRN_EXPECT_SIGNATURE(DrawSemiTransMJump_subNormal, MaskedFill);
KVRN_EXPECT_SIGNATURE(DrawSemiTransMJump_subMMX, MaskedFill);
KVRN_EXPECT_SIGNATURE(FeedInNormal, FeedIn);
KVRN_EXPECT_SIGNATURE(FeedInMMX, FeedIn);
KVRN_EXPECT_SIGNATURE(FeedOutNormal, FeedOut);
KVRN_EXPECT_SIGNATURE(FeedOutMMX, FeedOut);
KVRN_EXPECT_SIGNATURE(BokashiBitmap, void (*)(PXDATA*, int, int, float));
KVRN_EXPECT_SIGNATURE(BokashiBitmap2, void (*)(HDC, int, int, float));
KVRN_EXPECT_SIGNATURE(OrgStretchBlt, Stretch);
KVRN_EXPECT_SIGNATURE(OrgStretchBlt2, Stretch);
KVRN_EXPECT_SIGNATURE(PaintBGCTile, WindowTile);
KVRN_EXPECT_SIGNATURE(PaintBGLBTile, WindowTile);
KVRN_EXPECT_SIGNATURE(PaintBGRTTile, WindowTile);
KVRN_EXPECT_SIGNATURE(PaintBGRBTile, WindowTile);
KVRN_EXPECT_SIGNATURE(PaintBGNoEveryWindow, WindowTile);
// The two left-top placements take no window handles, so they cannot share a table with the other
// window placements directly.
KVRN_EXPECT_SIGNATURE(PaintBGLTTile, void (*)(HDC, HDC, RECT*, RECT*, BGIMAGE*));
KVRN_EXPECT_SIGNATURE(PaintBGLeftTop, void (*)(HDC, HDC, RECT*, RECT*, BGIMAGE*, unsigned long));
KVRN_EXPECT_SIGNATURE(PaintBGCenter, WindowSingle);
KVRN_EXPECT_SIGNATURE(PaintBGLeftBottom, WindowSingle);
KVRN_EXPECT_SIGNATURE(PaintBGRightTop, WindowSingle);
KVRN_EXPECT_SIGNATURE(PaintBGRightBottom, WindowSingle);
// From here on even the tiling members take a colour, and a single RECT serves each call.
KVRN_EXPECT_SIGNATURE(PaintBGLeftTop_NoEveryWindow, Canvas);
KVRN_EXPECT_SIGNATURE(PaintBGLeftBottom_NoEveryWindow, Canvas);
KVRN_EXPECT_SIGNATURE(PaintBGRightTop_NoEveryWindow, Canvas);
KVRN_EXPECT_SIGNATURE(PaintBGRightBottom_NoEveryWindow, Canvas);
KVRN_EXPECT_SIGNATURE(PaintBGCenter_NoEveryWindow, Canvas);
KVRN_EXPECT_SIGNATURE(PaintBGLTTile_NoEveryWindow, Canvas);
KVRN_EXPECT_SIGNATURE(PaintBGLBTile_NoEveryWindow, Canvas);
KVRN_EXPECT_SIGNATURE(PaintBGRTTile_NoEveryWindow, Canvas);
KVRN_EXPECT_SIGNATURE(PaintBGRBTile_NoEveryWindow, Canvas);
KVRN_EXPECT_SIGNATURE(PaintBGCTile_NoEveryWindow, Canvas);

// Microsoft's name decoration marks a union and a struct differently, so switching one to the
// other would rename the exports that take it while the signature checks above still passed.
static_assert(std::is_union_v<PXDATA>);
static_assert(std::is_class_v<BGIMAGE> && !std::is_union_v<BGIMAGE>);
// Four 32-bit fields make 16 bytes; with a 64-bit long in RECT it would be 32.
static_assert(sizeof(RECT) == 16 && sizeof(BITMAPINFOHEADER) == 40);

TEST(Version, Is353FromEveryThread) {
  // Sized before any thread starts, so the references stay valid, and each thread writes its own
  // element without a lock.
  std::vector<int> seen(8);
  std::vector<std::thread> threads;
  for (int& result : seen) {
    threads.emplace_back([&result] {
      for (int i = 0; i < 1000; ++i) result = GetKVRNimage_version();
    });
  }
  // Joining first makes the writes visible to the reads below; destroying a thread still joinable
  // would end the process.
  for (auto& thread : threads) thread.join();
  for (int result : seen) EXPECT_EQ(result, 353);
}

TEST(PixelLayout, ValueIsLittleEndianBgrx) {
  PXDATA pixel{};
  pixel.bytes[0] = 0x11;  // blue
  pixel.bytes[1] = 0x22;  // green
  pixel.bytes[2] = 0x33;  // red
  pixel.bytes[3] = 0x44;  // reserved
  // Byte 0 is the lowest: 0x11 + (0x22 << 8) + (0x33 << 16) + (0x44 << 24). A big-endian layout
  // would read 0x11223344.
  EXPECT_EQ(pixel.value, 0x44332211u);
}

}  // namespace
