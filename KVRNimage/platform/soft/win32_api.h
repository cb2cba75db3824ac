// SPDX-License-Identifier: MIT
// The subset of the Windows GDI, USER and KERNEL32 interface that KVRNimage
// uses, for systems other than Windows, where the software implementation in
// this folder provides it. Types keep the platform's widths (LONG and DWORD
// are 32 bits even where long is 64) and constants the platform's values, so
// that the library's code and its callers' code read the same on both.
//
// Everything here lives in namespace kvrn::soft, so that neither this header
// nor the shared library's symbols can clash with another library that uses
// the same names (X11 has its own BOOL and BYTE, for one). Code that wants to
// write the Win32 names unqualified includes win32_names.h (or
// KVRNimage/platform/platform.h, which does so here and is <windows.h> on
// Windows); the project's own code is built with KVRN_WIN32_NAMES, which
// brings them in at the end of this header.
//
// What the library relies on from each operation:
// - GlobalAlloc returns 0 on failure; GlobalLock returns null on failure;
//   GlobalFree releases a block also while it is locked and returns 0.
// - BitBlt copies a block, converting it to the destination's format and
//   clipping it to both surfaces (negative positions too).
// - GetDIBits/SetDIBits move scan lines to and from 32-bit rows in the
//   header's orientation and return the number of lines, 0 on failure; a
//   fetch that runs past the bitmap's end delivers the lines that exist.
// - CreateDIBSection gives a section whose pixel memory is addressable, 0 on
//   failure; SelectObject returns the object selected before.
// - FillRect fills a rectangle without its right and bottom edges.
// - GetClientRect gives left = top = 0; GetSystemMetrics gives scroll-bar sizes.
// - GetClipBox gives, in logical units, a box around what drawing on a device
//   context can reach, RGN_ERROR when it cannot tell; GetObjectType,
//   GetMapMode and GetGraphicsMode tell whether that box can be trusted (a
//   memory or screen device context whose logical units are device pixels).
#pragma once

#include <cstddef>
#include <cstdint>

#define KVRN_PLATFORM_API __attribute__((visibility("default")))

namespace kvrn::soft {

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = unsigned int;
using BOOL = int;
using SIZE_T = size_t;
using COLORREF = DWORD;
using LPVOID = void*;
using LPCSTR = const char*;
using HANDLE = void*;
using HGLOBAL = HANDLE;
using HGDIOBJ = void*;

// Handles are pointers to distinct incomplete-looking structures, so that a
// device context cannot be passed where a window is expected.
#define KVRN_DECLARE_HANDLE(name) \
  struct name##__ {               \
    int unused;                   \
  };                              \
  using name = name##__*
KVRN_DECLARE_HANDLE(HDC);
KVRN_DECLARE_HANDLE(HWND);
KVRN_DECLARE_HANDLE(HBITMAP);
KVRN_DECLARE_HANDLE(HBRUSH);
KVRN_DECLARE_HANDLE(HMENU);
KVRN_DECLARE_HANDLE(HINSTANCE);
#undef KVRN_DECLARE_HANDLE

struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
using RECT = tagRECT;
using LPRECT = RECT*;

struct tagPOINT {
  LONG x;
  LONG y;
};
using POINT = tagPOINT;
using LPPOINT = POINT*;

struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;  // bytes per scan line, a multiple of 2 (of 4 for sections)
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;  // a section's pixel memory; null for other bitmaps
};
using BITMAP = tagBITMAP;

struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
using BITMAPINFOHEADER = tagBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
using RGBQUAD = tagRGBQUAD;

struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
using BITMAPINFO = tagBITMAPINFO;
using LPBITMAPINFO = BITMAPINFO*;

// What GetObjectA gives for a section when asked for this much.
struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
using DIBSECTION = tagDIBSECTION;

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int HALFTONE = 4;
constexpr UINT OBJ_BRUSH = 2;
constexpr UINT OBJ_DC = 3;
constexpr UINT OBJ_METADC = 4;
constexpr UINT OBJ_BITMAP = 7;
constexpr UINT OBJ_MEMDC = 10;
constexpr UINT OBJ_ENHMETADC = 12;
constexpr int MM_TEXT = 1;
constexpr int GM_COMPATIBLE = 1;
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;

// KERNEL32: movable global memory.
KVRN_PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
KVRN_PLATFORM_API LPVOID GlobalLock(HGLOBAL block);
KVRN_PLATFORM_API BOOL GlobalUnlock(HGLOBAL block);
KVRN_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);

// GDI: device contexts, bitmaps, transfers and brushes.
KVRN_PLATFORM_API HDC CreateCompatibleDC(HDC dc);
KVRN_PLATFORM_API BOOL DeleteDC(HDC dc);
KVRN_PLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                           void** bits, HANDLE section, DWORD offset);
KVRN_PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
KVRN_PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
KVRN_PLATFORM_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
KVRN_PLATFORM_API int GetObjectA(HANDLE object, int size, LPVOID out);
KVRN_PLATFORM_API DWORD GetObjectType(HGDIOBJ object);
KVRN_PLATFORM_API int GetClipBox(HDC dc, LPRECT box);
KVRN_PLATFORM_API int GetMapMode(HDC dc);
KVRN_PLATFORM_API int GetGraphicsMode(HDC dc);
KVRN_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
KVRN_PLATFORM_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX,
                              int srcY, DWORD rop);
KVRN_PLATFORM_API int SetStretchBltMode(HDC dc, int mode);
KVRN_PLATFORM_API BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
KVRN_PLATFORM_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src,
                                  int srcX, int srcY, int srcWidth, int srcHeight, DWORD rop);
KVRN_PLATFORM_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                                LPBITMAPINFO info, UINT usage);
KVRN_PLATFORM_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                                const BITMAPINFO* info, UINT usage);
KVRN_PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
KVRN_PLATFORM_API BOOL GdiFlush();

// USER: windows, rectangles, rectangle fill and metrics.
KVRN_PLATFORM_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
KVRN_PLATFORM_API BOOL DestroyWindow(HWND window);
KVRN_PLATFORM_API BOOL GetClientRect(HWND window, LPRECT rect);
KVRN_PLATFORM_API BOOL GetWindowRect(HWND window, LPRECT rect);
KVRN_PLATFORM_API BOOL ScreenToClient(HWND window, LPPOINT point);
KVRN_PLATFORM_API BOOL ClientToScreen(HWND window, LPPOINT point);
KVRN_PLATFORM_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
KVRN_PLATFORM_API int GetSystemMetrics(int index);

}  // namespace kvrn::soft

#undef KVRN_PLATFORM_API

#if defined(KVRN_WIN32_NAMES)
#include "KVRNimage/platform/soft/win32_names.h"
#endif
