// SPDX-License-Identifier: MIT
#include "KVRNimage/frame/KVRNimage.h"

#include <X11/Xlib.h>
#include <X11/Xmd.h>

int x11_last() {
  Display* display = nullptr;
  Window window = 0;
  kvrn::soft::RECT rect{};
  return display == nullptr && window == 0 ? rect.right : 1;
}
