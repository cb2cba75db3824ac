// KVRNimage: image effects for 32-bit pixel buffers, device contexts and
// windows. This header declares the library's 34 exports and its two shared
// types.
//
// The exports are C++ functions, not extern "C": a host finds each one by its
// decorated name, which carries the parameter types, so every parameter type
// below is part of the interface and must not change.
#pragma once

#include <stdint.h>

#include "KVRNimage/frame/version.h"

#if defined(_WIN32)
#include "KVRNimage/platform/platform.h"
// The DLL's export table is given by its module-definition file.
#define KVRN_API
#else
// The software platform's types, in namespace kvrn::soft: this header puts
// nothing in the global namespace but the exports, PXDATA and BGIMAGE. The
// declarations below write the platform's types by their Win32 names, which
// stand for kvrn::soft's types until the end of this header only.
#include "KVRNimage/platform/soft/win32_api.h"
#define KVRN_API __attribute__((visibility("default")))
#pragma push_macro("HDC")
#pragma push_macro("HWND")
#pragma push_macro("RECT")
#undef HDC
#undef HWND
#undef RECT
#define HDC ::kvrn::soft::HDC
#define HWND ::kvrn::soft::HWND
#define RECT ::kvrn::soft::RECT
#endif

// One pixel of a 32-bit device-independent bitmap: blue, green, red and the
// reserved byte, in memory order. Read as `value` it is 0xXXRRGGBB.
union PXDATA {
  uint32_t value;
  uint8_t bytes[4];
};
static_assert(sizeof(PXDATA) == 4);

// The size of a background image; its pixels are the bitmap selected into the
// source device context of a background placement.
struct BGIMAGE {
  int32_t width;
  int32_t height;
};

// The version number, KVRN_VERSION: major * 100 + minor.
KVRN_API int GetKVRNimage_version();

// Semi-transparent colour fill of rows endRow - height .. endRow - 1, columns
// 0 .. width - 1. `level` (0..100) is the share of each pixel that remains;
// `color` is 0x00BBGGRR.
KVRN_API void DrawSemiTrans_subNormal(PXDATA* pixels, int width, int height, int stride,
                                      int endRow, int level, unsigned long color);
KVRN_API void DrawSemiTrans_subMMX(PXDATA* pixels, int width, int height, int stride,
                                   int endRow, int level, unsigned long color);

// Masked fill: a mask pixel whose red byte is not zero selects `markedColor`;
// the others select `unmarkedColor` when `fillUnmarked` is not zero.
KVRN_API void DrawSemiTransMJump_subNormal(PXDATA* pixels, PXDATA* mask, int width, int height,
                                           int stride, int endRow, int maskStride, int maskEndRow,
                                           int level, unsigned long markedColor,
                                           unsigned long unmarkedColor, int fillUnmarked);
KVRN_API void DrawSemiTransMJump_subMMX(PXDATA* pixels, PXDATA* mask, int width, int height,
                                        int stride, int endRow, int maskStride, int maskEndRow,
                                        int level, unsigned long markedColor,
                                        unsigned long unmarkedColor, int fillUnmarked);

// Fade steps over runs of `count` pixels: FeedIn from a kept source, FeedOut in place.
KVRN_API void FeedInNormal(PXDATA* dest, PXDATA* src, int count, int level, unsigned long color);
KVRN_API void FeedInMMX(PXDATA* dest, PXDATA* src, int count, int level, unsigned long color);
KVRN_API void FeedOutNormal(PXDATA* pixels, int count, int level, unsigned long color);
KVRN_API void FeedOutMMX(PXDATA* pixels, int count, int level, unsigned long color);

// 3 x 3 blur; `selfWeight` 1.0 keeps each pixel, 0.0 takes the mean of its neighbours.
KVRN_API void BokashiBitmap(PXDATA* pixels, int width, int height, float selfWeight);
KVRN_API void BokashiBitmap2(HDC dc, int width, int height, float selfWeight);

// Resampling stretch of srcDC's bitmap into destDC's 32-bit bitmap; 1 drawn, 0 failed.
KVRN_API int OrgStretchBlt(HDC destDC, int destWidth, int destHeight, HDC srcDC, int srcWidth,
                           int srcHeight);
KVRN_API int OrgStretchBlt2(HDC destDC, int destWidth, int destHeight, HDC srcDC, int srcWidth,
                            int srcHeight);

// Background placements in a window's placement area.
KVRN_API void PaintBGLeftTop(HDC destDC, HDC srcDC, RECT* viewRect, RECT* destRect, BGIMAGE* image,
                             unsigned long color);
KVRN_API void PaintBGCenter(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                            RECT* destRect, BGIMAGE* image, unsigned long color);
KVRN_API void PaintBGLeftBottom(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                                RECT* destRect, BGIMAGE* image, unsigned long color);
KVRN_API void PaintBGRightTop(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                              RECT* destRect, BGIMAGE* image, unsigned long color);
KVRN_API void PaintBGRightBottom(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                 RECT* viewRect, RECT* destRect, BGIMAGE* image,
                                 unsigned long color);
KVRN_API void PaintBGLTTile(HDC destDC, HDC srcDC, RECT* viewRect, RECT* destRect, BGIMAGE* image);
KVRN_API void PaintBGCTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                           RECT* destRect, BGIMAGE* image);
KVRN_API void PaintBGLBTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                            RECT* destRect, BGIMAGE* image);
KVRN_API void PaintBGRTTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                            RECT* destRect, BGIMAGE* image);
KVRN_API void PaintBGRBTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC, RECT* viewRect,
                            RECT* destRect, BGIMAGE* image);

// Background placements on a shared canvas, and the cut-out of one window's part of it.
KVRN_API void PaintBGLeftTop_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                           unsigned long color);
KVRN_API void PaintBGLeftBottom_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                              BGIMAGE* image, unsigned long color);
KVRN_API void PaintBGRightTop_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                            BGIMAGE* image, unsigned long color);
KVRN_API void PaintBGRightBottom_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                               BGIMAGE* image, unsigned long color);
KVRN_API void PaintBGCenter_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                          unsigned long color);
KVRN_API void PaintBGLTTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                          unsigned long color);
KVRN_API void PaintBGLBTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                          unsigned long color);
KVRN_API void PaintBGRTTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                          unsigned long color);
KVRN_API void PaintBGRBTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                          unsigned long color);
KVRN_API void PaintBGCTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect, BGIMAGE* image,
                                         unsigned long color);
KVRN_API void PaintBGNoEveryWindow(HWND canvasWnd, HWND partWnd, HDC destDC, HDC srcDC,
                                   RECT* edgeRect, RECT* destRect, BGIMAGE* image);

#if !defined(_WIN32)
#pragma pop_macro("HDC")
#pragma pop_macro("HWND")
#pragma pop_macro("RECT")
#endif
