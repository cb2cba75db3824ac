/* SPDX-License-Identifier: MIT */
/* A host that includes the public header as the build says (KVRN_HOST_...),
 * compiled as C89 and later and, with -x c++, as C++98 and later, warnings
 * as errors. Windows hosts include <winsock2.h> and <windows.h> after the
 * header, or before it with KVRN_HOST_WINSOCK_FIRST; KVRN_HOST_EXTERN_C
 * includes it inside extern "C" { }, KVRN_HOST_LOADER adds the loader of C
 * hosts, KVRNimage_c.h. As C++ it calls every export with the
 * host's own types, whatever NO_STRICT makes of its handles. With
 * KVRN_HOST_MAIN it is a program that lays a colour over a pixel with each
 * fill and exits with 0 when both pixels are right. */
#if defined(_WIN32) && defined(KVRN_HOST_WINSOCK_FIRST)
#include <winsock2.h>
#include <windows.h>
#endif
#if defined(KVRN_HOST_EXTERN_C)
extern "C" {
#endif
#include <KVRNimage/KVRNimage.h>
#if defined(KVRN_HOST_EXTERN_C)
}
#endif
#if defined(_WIN32) && !defined(KVRN_HOST_WINSOCK_FIRST)
#include <winsock2.h>
#include <windows.h>
#endif

#if defined(KVRN_HOST_LOADER)
/* The loader of C hosts, after all the rest. */
#include <KVRNimage/frame/KVRNimage_c.h>
const char* host_load(KVRNimage_functions* functions) { return KVRNimage_load(functions, 0); }
#endif

/* The types, in C as in C++. */
int host_types(PXDATA* pixel, BGIMAGE* image) {
  pixel->bytes[3] = 0x7F;
  image->width = image->height = 1;
  return (int)(pixel->value >> 24) + image->width;
}

#if defined(_WIN32)
/* The host's Windows headers are complete: winsock's among them. */
int host_sockets(const WSADATA* data) { return data->wVersion == MAKEWORD(2, 2); }
typedef HDC host_dc;
typedef HWND host_window;
typedef RECT host_rect;
#elif defined(__cplusplus)
typedef kvrn::soft::HDC__* host_dc;
typedef kvrn::soft::HWND__* host_window;
typedef kvrn::soft::tagRECT host_rect;
#endif

#if defined(__cplusplus)
/* Every export, called as a host calls it. */
int host_calls(PXDATA* pixels, host_dc dc, host_window window, host_rect* rect, BGIMAGE* image) {
  DrawSemiTrans_subNormal(pixels, 1, 1, 1, 1, 30, 0x336699ul);
  DrawSemiTrans_subMMX(pixels, 1, 1, 1, 1, 30, 0x336699ul);
  DrawSemiTransMJump_subNormal(pixels, pixels, 1, 1, 1, 1, 1, 1, 30, 0, 0, 1);
  DrawSemiTransMJump_subMMX(pixels, pixels, 1, 1, 1, 1, 1, 1, 30, 0, 0, 1);
  FeedInNormal(pixels, pixels, 1, 30, 0);
  FeedInMMX(pixels, pixels, 1, 30, 0);
  FeedOutNormal(pixels, 1, 30, 0);
  FeedOutMMX(pixels, 1, 30, 0);
  BokashiBitmap(pixels, 1, 1, 0.5f);
  BokashiBitmap2(dc, 1, 1, 0.5f);
  PaintBGLeftTop(dc, dc, rect, rect, image, 0);
  PaintBGCenter(window, 0, dc, dc, rect, rect, image, 0);
  PaintBGLeftBottom(window, 0, dc, dc, rect, rect, image, 0);
  PaintBGRightTop(window, 0, dc, dc, rect, rect, image, 0);
  PaintBGRightBottom(window, 0, dc, dc, rect, rect, image, 0);
  PaintBGLTTile(dc, dc, rect, rect, image);
  PaintBGCTile(window, 0, dc, dc, rect, rect, image);
  PaintBGLBTile(window, window, dc, dc, rect, rect, image);
  PaintBGRTTile(window, window, dc, dc, rect, rect, image);
  PaintBGRBTile(window, window, dc, dc, rect, rect, image);
  PaintBGLeftTop_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGLeftBottom_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGRightTop_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGRightBottom_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGCenter_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGLTTile_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGLBTile_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGRTTile_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGRBTile_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGCTile_NoEveryWindow(dc, dc, rect, image, 0);
  PaintBGNoEveryWindow(window, window, dc, dc, rect, rect, image);
  return OrgStretchBlt(dc, 1, 1, dc, 1, 1) + OrgStretchBlt2(dc, 1, 1, dc, 1, 1) +
         GetKVRNimage_version();
}

#if defined(KVRN_HOST_MAIN)
/* Colour 0x336699 at level 30 over one pixel (blue 32, green 128, red 240):
 * seven arguments, the colour last, which a callee of the wrong convention
 * would take for the return address. */
int main() {
  PXDATA pixels[2];
  pixels[0].value = pixels[1].value = 0x7FF08020u;
  DrawSemiTrans_subNormal(&pixels[0], 1, 1, 1, 1, 30, 0x336699ul);
  DrawSemiTrans_subMMX(&pixels[1], 1, 1, 1, 1, 30, 0x336699ul);
  return pixels[0].value == 0x7FB36D2Du && pixels[1].value == 0x00B26D2Cu ? 0 : 1;
}
#endif
#endif
