// SPDX-License-Identifier: MIT
// A Windows host that links KVRNimage.dll the way programs link any DLL: it
// includes the installed header, calls the exports by name, and is linked
// against an import library, so the loader binds every export it uses before
// the program starts. The same source is built by clang for the platform's
// usual ABI (linked by lld-link with KVRNimage.lib) and by MinGW g++ (with
// libKVRNimage.dll.a).
//
// It has its own entry point and imports only KERNEL32, GDI32 and the DLL, so
// it needs no C runtime of either toolchain. It draws with a fill, a blur and
// a stretch, checks the pixels against results worked out by hand, prints
// what it did and exits with 0 when every result is right.
#include <windows.h>

#include "KVRNimage/KVRNimage.h"

// Without a C runtime, the few things compilers may call on their own, in
// the C runtime's convention also when the host's default is another
// (KVRN_CALL is __cdecl on 32-bit Windows).
extern "C" {
int _fltused = 0;  // referenced by float code of the usual ABI
void* KVRN_CALL memset(void* dest, int value, size_t count) {
  auto* bytes = static_cast<volatile unsigned char*>(dest);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(value);
  return dest;
}
void* KVRN_CALL memcpy(void* dest, const void* src, size_t count) {
  auto* to = static_cast<volatile unsigned char*>(dest);
  const auto* from = static_cast<const unsigned char*>(src);
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
  return dest;
}
}

namespace {

int failures = 0;

void print(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written,
            nullptr);
}

void print_hex(uint32_t value) {
  char text[11] = "0x";
  for (int i = 0; i < 8; ++i) text[2 + i] = "0123456789ABCDEF"[(value >> (28 - 4 * i)) & 0xF];
  text[10] = '\0';
  print(text);
}

void check(const char* what, uint32_t got, uint32_t expected) {
  print("  ");
  print(what);
  print(": ");
  print_hex(got);
  if (got != expected) {
    print("  WRONG, expected ");
    print_hex(expected);
    ++failures;
  }
  print("\r\n");
}

// Every export, so that linking needs all 34 names from the import library
// and loading needs all 34 from the DLL's export table. The addresses are
// read from the import table at run time (there is no C runtime to fill a
// static table before the entry point).
void exports_and_version() {
  const void* const exports[] = {
      reinterpret_cast<const void*>(&GetKVRNimage_version),
      reinterpret_cast<const void*>(&DrawSemiTrans_subNormal),
      reinterpret_cast<const void*>(&DrawSemiTrans_subMMX),
      reinterpret_cast<const void*>(&DrawSemiTransMJump_subNormal),
      reinterpret_cast<const void*>(&DrawSemiTransMJump_subMMX),
      reinterpret_cast<const void*>(&FeedInNormal),
      reinterpret_cast<const void*>(&FeedInMMX),
      reinterpret_cast<const void*>(&FeedOutNormal),
      reinterpret_cast<const void*>(&FeedOutMMX),
      reinterpret_cast<const void*>(&BokashiBitmap),
      reinterpret_cast<const void*>(&BokashiBitmap2),
      reinterpret_cast<const void*>(&OrgStretchBlt),
      reinterpret_cast<const void*>(&OrgStretchBlt2),
      reinterpret_cast<const void*>(&PaintBGLeftTop),
      reinterpret_cast<const void*>(&PaintBGCenter),
      reinterpret_cast<const void*>(&PaintBGLeftBottom),
      reinterpret_cast<const void*>(&PaintBGRightTop),
      reinterpret_cast<const void*>(&PaintBGRightBottom),
      reinterpret_cast<const void*>(&PaintBGLTTile),
      reinterpret_cast<const void*>(&PaintBGCTile),
      reinterpret_cast<const void*>(&PaintBGLBTile),
      reinterpret_cast<const void*>(&PaintBGRTTile),
      reinterpret_cast<const void*>(&PaintBGRBTile),
      reinterpret_cast<const void*>(&PaintBGLeftTop_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGLeftBottom_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGRightTop_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGRightBottom_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGCenter_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGLTTile_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGLBTile_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGRTTile_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGRBTile_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGCTile_NoEveryWindow),
      reinterpret_cast<const void*>(&PaintBGNoEveryWindow),
  };
  uint32_t linked = 0;
  for (const void* const volatile& address : exports) linked += address != nullptr;
  check("exports linked", linked, 34);
  check("version", static_cast<uint32_t>(GetKVRNimage_version()), 353);
}

void fill() {
  // Colour 0x336699 at level 30 over one pixel (blue 32, green 128, red 240).
  PXDATA pixels[2];
  pixels[0].value = pixels[1].value = 0x7FF08020u;
  DrawSemiTrans_subNormal(&pixels[0], 1, 1, 1, 1, 30, 0x336699ul);
  DrawSemiTrans_subMMX(&pixels[1], 1, 1, 1, 1, 30, 0x336699ul);
  check("semi-transparent fill, plain", pixels[0].value, 0x7FB36D2Du);
  check("semi-transparent fill, MMX", pixels[1].value, 0x00B26D2Cu);
}

uint32_t grey(uint32_t level) { return 0x7F000000u | level << 16 | level << 8 | level; }

void blur() {
  // A 3 x 3 grey picture in memory order and what a blur at 0.5 makes of it.
  const uint32_t input[9] = {0, 40, 80, 120, 160, 200, 240, 16, 32};
  const uint32_t expected[9] = {22, 62, 82, 111, 125, 153, 213, 86, 46};
  PXDATA pixels[9];
  for (int i = 0; i < 9; ++i) pixels[i].value = grey(input[i]);
  BokashiBitmap(pixels, 3, 3, 0.5f);
  char what[] = "blur 3 x 3 at 0.5, pixel 0";
  for (int i = 0; i < 9; ++i) {
    what[sizeof what - 2] = static_cast<char>('0' + i);
    check(what, pixels[i].value, grey(expected[i]));
  }
}

// A 32-bit bottom-up section of width x height selected into a new memory DC.
struct Section {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  uint32_t* pixels = nullptr;

  Section(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<uint32_t*>(bits);
    if (dc && bitmap) previous = SelectObject(dc, bitmap);
  }
  ~Section() {
    if (bitmap) {
      SelectObject(dc, previous);
      DeleteObject(bitmap);
    }
    if (dc) DeleteDC(dc);
  }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
};

void stretch() {
  // An exact 2:1 reduction between sections, blue bytes only.
  Section source(4, 4);
  Section dest(2, 2);
  if (!source.pixels || !dest.pixels) {
    check("sections made", 0, 1);
    return;
  }
  for (uint32_t i = 0; i < 16; ++i) source.pixels[i] = 10u * (i + 1);
  GdiFlush();
  check("stretch 4 x 4 to 2 x 2, result",
        static_cast<uint32_t>(OrgStretchBlt(dest.dc, 2, 2, source.dc, 4, 4)), 1);
  GdiFlush();
  const uint32_t expected[4] = {38, 58, 118, 138};
  char what[] = "stretch 4 x 4 to 2 x 2, pixel 0";
  for (int i = 0; i < 4; ++i) {
    what[sizeof what - 2] = static_cast<char>('0' + i);
    check(what, dest.pixels[i], expected[i]);
  }
}

}  // namespace

// The program's entry point: the name both linkers look for in a console
// program.
extern "C" void KVRN_CALL mainCRTStartup() {
  print("KVRNimage.dll linked through its import library\r\n");
  exports_and_version();
  fill();
  blur();
  stretch();
  print(failures ? "results wrong\r\n" : "all results right\r\n");
  ExitProcess(failures ? 1 : 0);
}
