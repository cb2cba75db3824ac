/* SPDX-License-Identifier: MIT */
/* Loading KVRNimage at run time, for hosts in C (and C++): one call opens the
 * library and finds its 34 exports by their decorated names, those of the
 * system and architecture compiled for, into a struct of typed function
 * pointers.
 *
 *   KVRNimage_functions kvrn;
 *   const char* missing = KVRNimage_load(&kvrn, NULL);
 *   if (missing) { printf("cannot load %s\n", missing); return 1; }
 *   kvrn.DrawSemiTrans_subNormal(pixels, 2, 2, 2, 2, 30, 0x336699ul);
 *   KVRNimage_unload(&kvrn);
 *
 * On Windows the exports are the DLL's, found with GetProcAddress; this
 * header includes <windows.h> for it (a host that uses <winsock2.h> includes
 * that first), and the surfaces are the platform's own. Elsewhere they are
 * the shared library's, found with dlsym by their C++ symbols, together with
 * the software drawing layer's operations that a host needs to make the
 * surfaces the exports take: device contexts, sections, windows, selection
 * and deletion, with the layer's types declared here in C (struct HDC__,
 * struct tagRECT, struct tagBITMAPINFO, ...; in C++ those of kvrn::soft).
 *
 * C89 and later, C++98 and later. Everything here is static: each file that
 * includes the header has its own copy of the two functions. */
#ifndef KVRNIMAGE_FRAME_KVRNIMAGE_C_H
#define KVRNIMAGE_FRAME_KVRNIMAGE_C_H

#include "KVRNimage/frame/KVRNimage.h"

#include <stddef.h>
#include <string.h>
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

/** \cond INTERNAL */
/* The platform types the function pointers take, by their tags. */
#if defined(_WIN32)
#define KVRN_DC struct HDC__*
#define KVRN_WINDOW struct HWND__*
#define KVRN_RECT struct tagRECT
#elif defined(__cplusplus)
extern "C++" {
namespace kvrn {
namespace soft {
struct HBITMAP__;
struct HMENU__;
struct HINSTANCE__;
struct tagBITMAPINFO;
}  /* namespace soft */
}  /* namespace kvrn */
}
#define KVRN_DC ::kvrn::soft::HDC__*
#define KVRN_WINDOW ::kvrn::soft::HWND__*
#define KVRN_RECT ::kvrn::soft::tagRECT
#define KVRN_BITMAP ::kvrn::soft::HBITMAP__*
#define KVRN_MENU ::kvrn::soft::HMENU__*
#define KVRN_INSTANCE ::kvrn::soft::HINSTANCE__*
#define KVRN_BITMAPINFO ::kvrn::soft::tagBITMAPINFO
#else
/* The software drawing layer's types, laid out as its own: handles are
 * pointers to distinct structures, LONG and DWORD are 32 bits. */
struct HDC__;
struct HWND__;
struct HBITMAP__;
struct HMENU__;
struct HINSTANCE__;
struct tagRECT {
  int left;
  int top;
  int right;
  int bottom;
};
struct tagBITMAPINFOHEADER {
  unsigned int biSize;
  int biWidth;
  int biHeight; /* positive: bottom-up rows; negative: top-down */
  unsigned short biPlanes;
  unsigned short biBitCount;
  unsigned int biCompression;
  unsigned int biSizeImage;
  int biXPelsPerMeter;
  int biYPelsPerMeter;
  unsigned int biClrUsed;
  unsigned int biClrImportant;
};
struct tagRGBQUAD {
  unsigned char rgbBlue;
  unsigned char rgbGreen;
  unsigned char rgbRed;
  unsigned char rgbReserved;
};
struct tagBITMAPINFO {
  struct tagBITMAPINFOHEADER bmiHeader;
  struct tagRGBQUAD bmiColors[1];
};
typedef char KVRN_BITMAPINFOHEADER_is_40_bytes
    [sizeof(struct tagBITMAPINFOHEADER) == 40 ? 1 : -1];
#define KVRN_DC struct HDC__*
#define KVRN_WINDOW struct HWND__*
#define KVRN_RECT struct tagRECT
#define KVRN_BITMAP struct HBITMAP__*
#define KVRN_MENU struct HMENU__*
#define KVRN_INSTANCE struct HINSTANCE__*
#define KVRN_BITMAPINFO struct tagBITMAPINFO
#endif

/* Pointers in decorated names: 64-bit ones carry a qualifier. */
#if defined(_WIN64)
#define KVRN_C_P "PEA"
#else
#define KVRN_C_P "PA"
#endif

/* X(result, name, parameters, decorated name on Windows, C++ symbol
 * elsewhere), for each export. */
#define KVRNIMAGE_C_EXPORTS(X) \
  X(int, GetKVRNimage_version, (void),\
    "?GetKVRNimage_version@@YAHXZ",\
    "_Z20GetKVRNimage_versionv") \
  X(void, DrawSemiTrans_subNormal, (PXDATA*, int, int, int, int, int, unsigned long),\
    "?DrawSemiTrans_subNormal@@YAX" KVRN_C_P "TPXDATA@@HHHHHK@Z",\
    "_Z23DrawSemiTrans_subNormalP6PXDATAiiiiim") \
  X(void, DrawSemiTrans_subMMX, (PXDATA*, int, int, int, int, int, unsigned long),\
    "?DrawSemiTrans_subMMX@@YAX" KVRN_C_P "TPXDATA@@HHHHHK@Z",\
    "_Z20DrawSemiTrans_subMMXP6PXDATAiiiiim") \
  X(void, DrawSemiTransMJump_subNormal, (PXDATA*, PXDATA*, int, int, int, int, int, int, int, unsigned long, unsigned long, int),\
    "?DrawSemiTransMJump_subNormal@@YAX" KVRN_C_P "TPXDATA@@0HHHHHHHKKH@Z",\
    "_Z28DrawSemiTransMJump_subNormalP6PXDATAS0_iiiiiiimmi") \
  X(void, DrawSemiTransMJump_subMMX, (PXDATA*, PXDATA*, int, int, int, int, int, int, int, unsigned long, unsigned long, int),\
    "?DrawSemiTransMJump_subMMX@@YAX" KVRN_C_P "TPXDATA@@0HHHHHHHKKH@Z",\
    "_Z25DrawSemiTransMJump_subMMXP6PXDATAS0_iiiiiiimmi") \
  X(void, FeedInNormal, (PXDATA*, PXDATA*, int, int, unsigned long),\
    "?FeedInNormal@@YAX" KVRN_C_P "TPXDATA@@0HHK@Z",\
    "_Z12FeedInNormalP6PXDATAS0_iim") \
  X(void, FeedInMMX, (PXDATA*, PXDATA*, int, int, unsigned long),\
    "?FeedInMMX@@YAX" KVRN_C_P "TPXDATA@@0HHK@Z",\
    "_Z9FeedInMMXP6PXDATAS0_iim") \
  X(void, FeedOutNormal, (PXDATA*, int, int, unsigned long),\
    "?FeedOutNormal@@YAX" KVRN_C_P "TPXDATA@@HHK@Z",\
    "_Z13FeedOutNormalP6PXDATAiim") \
  X(void, FeedOutMMX, (PXDATA*, int, int, unsigned long),\
    "?FeedOutMMX@@YAX" KVRN_C_P "TPXDATA@@HHK@Z",\
    "_Z10FeedOutMMXP6PXDATAiim") \
  X(void, BokashiBitmap, (PXDATA*, int, int, float),\
    "?BokashiBitmap@@YAX" KVRN_C_P "TPXDATA@@HHM@Z",\
    "_Z13BokashiBitmapP6PXDATAiif") \
  X(void, BokashiBitmap2, (KVRN_DC, int, int, float),\
    "?BokashiBitmap2@@YAX" KVRN_C_P "UHDC__@@HHM@Z",\
    "_Z14BokashiBitmap2PN4kvrn4soft5HDC__Eiif") \
  X(int, OrgStretchBlt, (KVRN_DC, int, int, KVRN_DC, int, int),\
    "?OrgStretchBlt@@YAH" KVRN_C_P "UHDC__@@HH0HH@Z",\
    "_Z13OrgStretchBltPN4kvrn4soft5HDC__EiiS2_ii") \
  X(int, OrgStretchBlt2, (KVRN_DC, int, int, KVRN_DC, int, int),\
    "?OrgStretchBlt2@@YAH" KVRN_C_P "UHDC__@@HH0HH@Z",\
    "_Z14OrgStretchBlt2PN4kvrn4soft5HDC__EiiS2_ii") \
  X(void, PaintBGLeftTop, (KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGLeftTop@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@1" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z14PaintBGLeftTopPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTES4_P7BGIMAGEm") \
  X(void, PaintBGCenter, (KVRN_WINDOW, KVRN_WINDOW, KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGCenter@@YAX" KVRN_C_P "UHWND__@@0" KVRN_C_P "UHDC__@@1" KVRN_C_P "UtagRECT@@2" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z13PaintBGCenterPN4kvrn4soft6HWND__ES2_PNS0_5HDC__ES4_PNS0_7tagRECTES6_P7BGIMAGEm") \
  X(void, PaintBGLeftBottom, (KVRN_WINDOW, KVRN_WINDOW, KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGLeftBottom@@YAX" KVRN_C_P "UHWND__@@0" KVRN_C_P "UHDC__@@1" KVRN_C_P "UtagRECT@@2" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z17PaintBGLeftBottomPN4kvrn4soft6HWND__ES2_PNS0_5HDC__ES4_PNS0_7tagRECTES6_P7BGIMAGEm") \
  X(void, PaintBGRightTop, (KVRN_WINDOW, KVRN_WINDOW, KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGRightTop@@YAX" KVRN_C_P "UHWND__@@0" KVRN_C_P "UHDC__@@1" KVRN_C_P "UtagRECT@@2" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z15PaintBGRightTopPN4kvrn4soft6HWND__ES2_PNS0_5HDC__ES4_PNS0_7tagRECTES6_P7BGIMAGEm") \
  X(void, PaintBGRightBottom, (KVRN_WINDOW, KVRN_WINDOW, KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGRightBottom@@YAX" KVRN_C_P "UHWND__@@0" KVRN_C_P "UHDC__@@1" KVRN_C_P "UtagRECT@@2" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z18PaintBGRightBottomPN4kvrn4soft6HWND__ES2_PNS0_5HDC__ES4_PNS0_7tagRECTES6_P7BGIMAGEm") \
  X(void, PaintBGLTTile, (KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*),\
    "?PaintBGLTTile@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@1" KVRN_C_P "UBGIMAGE@@@Z",\
    "_Z13PaintBGLTTilePN4kvrn4soft5HDC__ES2_PNS0_7tagRECTES4_P7BGIMAGE") \
  X(void, PaintBGCTile, (KVRN_WINDOW, KVRN_WINDOW, KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*),\
    "?PaintBGCTile@@YAX" KVRN_C_P "UHWND__@@0" KVRN_C_P "UHDC__@@1" KVRN_C_P "UtagRECT@@2" KVRN_C_P "UBGIMAGE@@@Z",\
    "_Z12PaintBGCTilePN4kvrn4soft6HWND__ES2_PNS0_5HDC__ES4_PNS0_7tagRECTES6_P7BGIMAGE") \
  X(void, PaintBGLBTile, (KVRN_WINDOW, KVRN_WINDOW, KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*),\
    "?PaintBGLBTile@@YAX" KVRN_C_P "UHWND__@@0" KVRN_C_P "UHDC__@@1" KVRN_C_P "UtagRECT@@2" KVRN_C_P "UBGIMAGE@@@Z",\
    "_Z13PaintBGLBTilePN4kvrn4soft6HWND__ES2_PNS0_5HDC__ES4_PNS0_7tagRECTES6_P7BGIMAGE") \
  X(void, PaintBGRTTile, (KVRN_WINDOW, KVRN_WINDOW, KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*),\
    "?PaintBGRTTile@@YAX" KVRN_C_P "UHWND__@@0" KVRN_C_P "UHDC__@@1" KVRN_C_P "UtagRECT@@2" KVRN_C_P "UBGIMAGE@@@Z",\
    "_Z13PaintBGRTTilePN4kvrn4soft6HWND__ES2_PNS0_5HDC__ES4_PNS0_7tagRECTES6_P7BGIMAGE") \
  X(void, PaintBGRBTile, (KVRN_WINDOW, KVRN_WINDOW, KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*),\
    "?PaintBGRBTile@@YAX" KVRN_C_P "UHWND__@@0" KVRN_C_P "UHDC__@@1" KVRN_C_P "UtagRECT@@2" KVRN_C_P "UBGIMAGE@@@Z",\
    "_Z13PaintBGRBTilePN4kvrn4soft6HWND__ES2_PNS0_5HDC__ES4_PNS0_7tagRECTES6_P7BGIMAGE") \
  X(void, PaintBGLeftTop_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGLeftTop_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z28PaintBGLeftTop_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGLeftBottom_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGLeftBottom_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z31PaintBGLeftBottom_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGRightTop_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGRightTop_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z29PaintBGRightTop_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGRightBottom_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGRightBottom_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z32PaintBGRightBottom_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGCenter_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGCenter_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z27PaintBGCenter_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGLTTile_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGLTTile_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z27PaintBGLTTile_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGLBTile_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGLBTile_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z27PaintBGLBTile_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGRTTile_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGRTTile_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z27PaintBGRTTile_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGRBTile_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGRBTile_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z27PaintBGRBTile_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGCTile_NoEveryWindow, (KVRN_DC, KVRN_DC, KVRN_RECT*, BGIMAGE*, unsigned long),\
    "?PaintBGCTile_NoEveryWindow@@YAX" KVRN_C_P "UHDC__@@0" KVRN_C_P "UtagRECT@@" KVRN_C_P "UBGIMAGE@@K@Z",\
    "_Z26PaintBGCTile_NoEveryWindowPN4kvrn4soft5HDC__ES2_PNS0_7tagRECTEP7BGIMAGEm") \
  X(void, PaintBGNoEveryWindow, (KVRN_WINDOW, KVRN_WINDOW, KVRN_DC, KVRN_DC, KVRN_RECT*, KVRN_RECT*, BGIMAGE*),\
    "?PaintBGNoEveryWindow@@YAX" KVRN_C_P "UHWND__@@0" KVRN_C_P "UHDC__@@1" KVRN_C_P "UtagRECT@@2" KVRN_C_P "UBGIMAGE@@@Z",\
    "_Z20PaintBGNoEveryWindowPN4kvrn4soft6HWND__ES2_PNS0_5HDC__ES4_PNS0_7tagRECTES6_P7BGIMAGE")

#if !defined(_WIN32)
/* The same for the software drawing layer's operations (BOOL is int, UINT
 * and DWORD unsigned int, HGDIOBJ and HANDLE void*). */
#define KVRNIMAGE_C_SOFT(X) \
  X(KVRN_DC, CreateCompatibleDC, (KVRN_DC), \
    "_ZN4kvrn4soft18CreateCompatibleDCEPNS0_5HDC__E") \
  X(int, DeleteDC, (KVRN_DC), "_ZN4kvrn4soft8DeleteDCEPNS0_5HDC__E") \
  X(KVRN_BITMAP, CreateDIBSection, \
    (KVRN_DC, const KVRN_BITMAPINFO*, unsigned int, void**, void*, unsigned int), \
    "_ZN4kvrn4soft16CreateDIBSectionEPNS0_5HDC__EPKNS0_13tagBITMAPINFOEjPPvS6_j") \
  X(KVRN_BITMAP, CreateCompatibleBitmap, (KVRN_DC, int, int), \
    "_ZN4kvrn4soft22CreateCompatibleBitmapEPNS0_5HDC__Eii") \
  X(void*, SelectObject, (KVRN_DC, void*), "_ZN4kvrn4soft12SelectObjectEPNS0_5HDC__EPv") \
  X(int, DeleteObject, (void*), "_ZN4kvrn4soft12DeleteObjectEPv") \
  X(int, GdiFlush, (void), "_ZN4kvrn4soft8GdiFlushEv") \
  X(KVRN_WINDOW, CreateWindowExA, \
    (unsigned int, const char*, const char*, unsigned int, int, int, int, int, KVRN_WINDOW, \
     KVRN_MENU, KVRN_INSTANCE, void*), \
    "_ZN4kvrn4soft15CreateWindowExAEjPKcS2_jiiiiPNS0_6HWND__EPNS0_7HMENU__EPNS0_11HINSTANCE__EPv") \
  X(int, DestroyWindow, (KVRN_WINDOW), "_ZN4kvrn4soft13DestroyWindowEPNS0_6HWND__E")
#endif

#define KVRN_C_EXPORT_MEMBER(result, name, parameters, decorated, symbol) \
  result(KVRN_CALL* name) parameters;
#define KVRN_C_SOFT_MEMBER(result, name, parameters, symbol) result(*name) parameters;
/** \endcond */

/** The library's exports (and, off Windows, the drawing layer's operations),
 * each under its own name, and the library they come from. */
typedef struct KVRNimage_functions {
  KVRNIMAGE_C_EXPORTS(KVRN_C_EXPORT_MEMBER)
#if !defined(_WIN32)
  KVRNIMAGE_C_SOFT(KVRN_C_SOFT_MEMBER)
#endif
  /** The library: its HMODULE on Windows, its dlopen handle elsewhere. */
  void* library;
} KVRNimage_functions;

/** \cond INTERNAL */
#if defined(__GNUC__)
#define KVRN_C_UNUSED __attribute__((unused))
#else
#define KVRN_C_UNUSED
#endif
#define KVRN_C_TEXT(x) #x
#define KVRN_C_NUMBER(x) KVRN_C_TEXT(x)

typedef void (*KVRN_C_function)(void);

/* The function `symbol` of `library`, null when it has none. A found
 * address goes through memcpy because ISO C has no conversion from an
 * object pointer to a function pointer. */
static KVRN_C_function KVRN_C_UNUSED kvrn_c_find(void* library, const char* symbol) {
  KVRN_C_function function;
#if defined(_WIN32)
  function = (KVRN_C_function)GetProcAddress((HMODULE)library, symbol);
#else
  void* address = dlsym(library, symbol);
  memcpy(&function, &address, sizeof function);
#endif
  return function;
}

#if defined(_WIN32)
#define KVRN_C_FIND(result, name, parameters, decorated, symbol) \
  KVRN_C_FIND_AS(name, decorated, result(KVRN_CALL*) parameters)
#else
#define KVRN_C_FIND(result, name, parameters, decorated, symbol) \
  KVRN_C_FIND_AS(name, symbol, result(KVRN_CALL*) parameters)
#define KVRN_C_FIND_SOFT(result, name, parameters, symbol) \
  KVRN_C_FIND_AS(name, symbol, result(*) parameters)
#endif
#define KVRN_C_FIND_AS(name, symbol, type)                             \
  functions->name = (type)kvrn_c_find(functions->library, symbol);     \
  if (!functions->name) {                                              \
    KVRNimage_unload(functions);                                       \
    return #name;                                                      \
  }
/** \endcond */

/** Closes the library that KVRNimage_load() opened and clears `functions`;
 * a cleared struct stays as it is.
 * \return 1, or 0 when the system could not close the library. */
static int KVRN_C_UNUSED KVRNimage_unload(KVRNimage_functions* functions) {
  int closed = 1;
  if (functions->library) {
#if defined(_WIN32)
    closed = FreeLibrary((HMODULE)functions->library) != 0;
#else
    closed = dlclose(functions->library) == 0;
#endif
  }
  memset(functions, 0, sizeof *functions);
  return closed;
}

/** Opens the library at `path` and fills `functions` with all of its exports
 * (and, off Windows, the drawing layer's operations).
 *
 * \param functions Filled in on success, cleared on failure.
 * \param path The library's file: null for "KVRNimage.dll" on Windows (the
 *        loader's search, beside the program first) and for
 *        "libKVRNimage.so.<major version>" elsewhere (dlopen's search).
 * \return Null when every function was found; otherwise what is missing: the
 *         library's path when it cannot be opened, else the name of the
 *         first function it lacks. KVRNimage_unload() closes the library. */
static const char* KVRN_C_UNUSED KVRNimage_load(KVRNimage_functions* functions,
                                                const char* path) {
  memset(functions, 0, sizeof *functions);
#if defined(_WIN32)
  if (!path) path = "KVRNimage.dll";
  functions->library = (void*)LoadLibraryA(path);
#else
  if (!path) path = "libKVRNimage.so." KVRN_C_NUMBER(KVRN_VERSION_MAJOR);
  functions->library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
  if (!functions->library) return path;
  KVRNIMAGE_C_EXPORTS(KVRN_C_FIND)
#if !defined(_WIN32)
  KVRNIMAGE_C_SOFT(KVRN_C_FIND_SOFT)
#endif
  return NULL;
}

#endif /* KVRNIMAGE_FRAME_KVRNIMAGE_C_H */
