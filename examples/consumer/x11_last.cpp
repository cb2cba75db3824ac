// SPDX-License-Identifier: MIT
#include "KVRNimage/frame/KVRNimage.h"

#include <X11/Xlib.h>
#include <X11/Xmd.h>

// Each of these clashes with a Win32 name that our header would leave in the
// global namespace (or a macro it would leave defined).
struct HDC;
struct HWND;
struct RECT;
struct BITMAPINFO;
struct DWORD;
extern int BitBlt, CreateDIBSection, GlobalAlloc, SRCCOPY, TRUE, FALSE, WINAPI;

int x11_last() {
  Display* display = nullptr;
  Window window = 0;
  kvrn::soft::RECT rect{};
  return display == nullptr && window == 0 ? rect.right : 1;
}
