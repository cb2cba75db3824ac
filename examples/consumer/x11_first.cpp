// SPDX-License-Identifier: MIT
// KVRNimage's header beside X11's, which declare BOOL, BYTE, Window and
// Bool of their own: X11's first here, ours first in x11_last.cpp.
#include <X11/Xlib.h>
#include <X11/Xmd.h>

#include "KVRNimage/frame/KVRNimage.h"

int x11_last();

int main() {
  BOOL x_bool = 1;  // X11's, an unsigned char
  static_assert(sizeof(BOOL) == 1);
  kvrn::soft::BOOL our_bool = 1;  // the platform's, an int
  static_assert(sizeof(kvrn::soft::BOOL) == 4);
  PXDATA pixel{};
  FeedOutNormal(&pixel, 1, 0, 0x0000FF);
  return pixel.bytes[2] == 0xFF && x_bool == our_bool && GetKVRNimage_version() == KVRN_VERSION &&
                 x11_last() == 0
             ? 0
             : 1;
}
