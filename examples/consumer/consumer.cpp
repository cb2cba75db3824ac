// SPDX-License-Identifier: MIT
// A program that uses KVRNimage as any other would: it runs worked examples
// of a colour fill, a blur and a stretch between two sections made with the
// platform's operations, prints the pixels and checks them.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
// HDC, CreateDIBSection, ... by their Win32 names, on every system.
#include "KVRNimage/platform/platform.h"

namespace {

int failures = 0;

void report(const char* what, const std::vector<unsigned>& got, std::initializer_list<unsigned> want) {
  std::printf("%-12s", what);
  for (unsigned value : got) std::printf(" %u", value);
  bool same = std::vector<unsigned>(want) == got;
  std::printf("%s\n", same ? "" : "   WRONG");
  failures += !same;
}

std::vector<unsigned> bytes_of(const PXDATA& pixel) {
  return {pixel.bytes[0], pixel.bytes[1], pixel.bytes[2], pixel.bytes[3]};
}

// A pixel 0x20 0x80 0xF0 0x7F under the colour 0x336699 at level 30.
void fill() {
  PXDATA plain{}, mmx{};
  plain.value = mmx.value = 0x7FF08020;
  DrawSemiTrans_subNormal(&plain, 1, 1, 1, 1, 30, 0x336699);
  DrawSemiTrans_subMMX(&mmx, 1, 1, 1, 1, 30, 0x336699);
  report("fill plain", bytes_of(plain), {0x2D, 0x6D, 0xB3, 0x7F});
  report("fill MMX", bytes_of(mmx), {0x2C, 0x6D, 0xB2, 0x00});
}

// 3 x 3 grey pixels at self weight 0.5.
void blur() {
  const unsigned input[9] = {0, 40, 80, 120, 160, 200, 240, 16, 32};
  PXDATA pixels[9];
  for (int i = 0; i < 9; ++i) pixels[i].value = 0x7F000000u | input[i] * 0x010101u;
  BokashiBitmap(pixels, 3, 3, 0.5f);
  std::vector<unsigned> grey;
  for (const PXDATA& pixel : pixels) grey.push_back(pixel.bytes[0]);
  report("blur", grey, {22, 62, 82, 111, 125, 153, 213, 86, 46});
}

// A 32-bit section of width x 1 selected into a memory device context.
struct Surface {
  HDC dc = nullptr;
  HBITMAP section = nullptr;
  HGDIOBJ previous = nullptr;
  PXDATA* pixels = nullptr;

  explicit Surface(int width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, section);
    pixels = static_cast<PXDATA*>(bits);
  }
  ~Surface() {
    SelectObject(dc, previous);
    DeleteObject(section);
    DeleteDC(dc);
  }
};

// A row whose blue bytes are 0 and 255, enlarged to 4 pixels.
void stretch() {
  Surface source(2), dest(4);
  if (!source.pixels || !dest.pixels) {
    std::printf("stretch      no sections   WRONG\n");
    ++failures;
    return;
  }
  source.pixels[0].value = 0;
  source.pixels[1].value = 255;
  int drawn = OrgStretchBlt(dest.dc, 4, 1, source.dc, 2, 1);
  std::vector<unsigned> blue{static_cast<unsigned>(drawn)};
  for (int x = 0; x < 4; ++x) blue.push_back(dest.pixels[x].bytes[0]);
  report("stretch", blue, {1, 0, 45, 210, 255});
}

}  // namespace

int main() {
  report("version", {static_cast<unsigned>(GetKVRNimage_version())}, {KVRN_VERSION});
  fill();
  blur();
  stretch();
  return failures == 0 ? 0 : 1;
}
