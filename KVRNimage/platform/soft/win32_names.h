// SPDX-License-Identifier: MIT
// The Win32 names of the software platform, brought into the global namespace,
// for code that writes HDC, RECT or BitBlt unqualified as it would on
// Windows. Including KVRNimage/frame/KVRNimage.h alone declares none of them;
// include this header (or KVRNimage/platform/platform.h, which is <windows.h>
// on Windows and this header elsewhere) to opt in. It does not mix with other
// headers that declare the same names globally, such as X11's <X11/Xmd.h>:
// code that needs both writes kvrn::soft::HDC and so on instead.
#pragma once

#include "KVRNimage/platform/soft/win32_api.h"

// Types.
using kvrn::soft::BYTE, kvrn::soft::WORD, kvrn::soft::DWORD, kvrn::soft::LONG, kvrn::soft::UINT,
    kvrn::soft::BOOL, kvrn::soft::SIZE_T, kvrn::soft::COLORREF, kvrn::soft::LPVOID,
    kvrn::soft::LPCSTR;
using kvrn::soft::HANDLE, kvrn::soft::HGLOBAL, kvrn::soft::HGDIOBJ, kvrn::soft::HDC,
    kvrn::soft::HWND, kvrn::soft::HBITMAP, kvrn::soft::HBRUSH, kvrn::soft::HMENU,
    kvrn::soft::HINSTANCE;
using kvrn::soft::tagRECT, kvrn::soft::RECT, kvrn::soft::LPRECT, kvrn::soft::tagPOINT,
    kvrn::soft::POINT, kvrn::soft::LPPOINT;
using kvrn::soft::tagBITMAP, kvrn::soft::BITMAP, kvrn::soft::tagBITMAPINFOHEADER,
    kvrn::soft::BITMAPINFOHEADER, kvrn::soft::tagRGBQUAD, kvrn::soft::RGBQUAD,
    kvrn::soft::tagBITMAPINFO, kvrn::soft::BITMAPINFO, kvrn::soft::LPBITMAPINFO,
    kvrn::soft::tagDIBSECTION, kvrn::soft::DIBSECTION;

// Constants.
using kvrn::soft::SRCCOPY, kvrn::soft::HALFTONE, kvrn::soft::DIB_RGB_COLORS, kvrn::soft::BI_RGB;
using kvrn::soft::OBJ_BRUSH, kvrn::soft::OBJ_DC, kvrn::soft::OBJ_METADC, kvrn::soft::OBJ_BITMAP,
    kvrn::soft::OBJ_MEMDC, kvrn::soft::OBJ_ENHMETADC;
using kvrn::soft::MM_TEXT, kvrn::soft::GM_COMPATIBLE, kvrn::soft::RGN_ERROR,
    kvrn::soft::NULLREGION, kvrn::soft::SIMPLEREGION;
using kvrn::soft::GMEM_FIXED, kvrn::soft::GMEM_MOVEABLE, kvrn::soft::GMEM_ZEROINIT,
    kvrn::soft::GHND;
using kvrn::soft::SM_CXVSCROLL, kvrn::soft::SM_CYHSCROLL;
using kvrn::soft::WS_POPUP, kvrn::soft::WS_CHILD, kvrn::soft::WS_VISIBLE;

// KERNEL32.
using kvrn::soft::GlobalAlloc, kvrn::soft::GlobalLock, kvrn::soft::GlobalUnlock,
    kvrn::soft::GlobalFree;
// GDI.
using kvrn::soft::CreateCompatibleDC, kvrn::soft::DeleteDC, kvrn::soft::CreateDIBSection,
    kvrn::soft::CreateCompatibleBitmap, kvrn::soft::SelectObject, kvrn::soft::GetCurrentObject,
    kvrn::soft::GetObjectA, kvrn::soft::GetObjectType, kvrn::soft::GetClipBox,
    kvrn::soft::GetMapMode, kvrn::soft::GetGraphicsMode, kvrn::soft::DeleteObject,
    kvrn::soft::BitBlt,
    kvrn::soft::SetStretchBltMode, kvrn::soft::SetBrushOrgEx, kvrn::soft::StretchBlt,
    kvrn::soft::GetDIBits, kvrn::soft::SetDIBits, kvrn::soft::CreateSolidBrush,
    kvrn::soft::GdiFlush;
// USER.
using kvrn::soft::CreateWindowExA, kvrn::soft::DestroyWindow, kvrn::soft::GetClientRect,
    kvrn::soft::GetWindowRect, kvrn::soft::ScreenToClient, kvrn::soft::ClientToScreen,
    kvrn::soft::FillRect, kvrn::soft::GetSystemMetrics;

// The platform's macros of the same family.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef WINAPI
#define WINAPI
#endif
