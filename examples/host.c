// SPDX-License-Identifier: MIT
/* A host application in C that uses KVRNimage.dll as hosts do: it loads the
 * DLL at run time, finds each export by its decorated name and draws with
 * it, then checks the pixels against results worked out by hand. Prints what
 * it did; exits with 0 when every export is there and every result right.
 *
 *   host [path of KVRNimage.dll]
 */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* The DLL's pixel: blue, green, red and a reserved byte. */
typedef union {
  uint32_t value;
  uint8_t bytes[4];
} PXDATA;

typedef int (*VersionFn)(void);
typedef void (*FillFn)(PXDATA*, int, int, int, int, int, unsigned long);
typedef void (*BlurFn)(PXDATA*, int, int, float);
typedef void (*BlurDcFn)(HDC, int, int, float);
typedef int (*StretchFn)(HDC, int, int, HDC, int, int);
typedef void (*Export)(void);

/* P: the decorated names' code for a pointer; 64-bit pointers carry a
 * qualifier. */
#if defined(_WIN64)
#define P "PEA"

/* The 64-bit calling convention keeps the stack aligned in every caller:
 * each export is called once, directly. */
static const int shifts[1] = {0};
#else
#define P "PA"

/* Calls `function` with `count` 32-bit arguments and returns its EAX, with
 * the stack pointer `shift` bytes (0, 4, 8 or 12) below the 16-byte boundary
 * at the call: hosts built by other compilers keep only 4-byte alignment, and
 * the DLL's SSE code must work all the same. */
uint32_t call_shifted(Export function, const uint32_t* arguments, int count, int shift);
__asm__(
    ".text\n"
    "_call_shifted:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  movl 16(%ebp), %ecx\n"  /* count */
    "  leal 0(,%ecx,4), %eax\n"
    "  subl %eax, %esp\n"
    "  andl $-16, %esp\n"      /* room for the arguments, aligned */
    "  subl 20(%ebp), %esp\n"  /* then shifted */
    "  movl 12(%ebp), %esi\n"
    "  movl %esp, %edi\n"
    "  cld\n"
    "  rep movsl\n"            /* the arguments, the first one lowest */
    "  call *8(%ebp)\n"
    "  leal -8(%ebp), %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

static const int shifts[4] = {0, 4, 8, 12};

static uint32_t word_of_pointer(const void* pointer) { return (uint32_t)(uintptr_t)pointer; }

static uint32_t word_of_float(float value) {
  uint32_t word;
  memcpy(&word, &value, sizeof word);
  return word;
}
#endif
#define SHIFTS ((int)(sizeof shifts / sizeof shifts[0]))

static int failures = 0;

static void check(const char* what, uint32_t got, uint32_t expected) {
  printf("  %-52s 0x%08lX", what, (unsigned long)got);
  if (got == expected) {
    printf("\n");
  } else {
    printf("  WRONG, expected 0x%08lX\n", (unsigned long)expected);
    ++failures;
  }
}

static Export find(HMODULE dll, const char* name) {
  Export export = (Export)GetProcAddress(dll, name);
  if (!export) {
    printf("  export %s not found\n", name);
    ++failures;
  }
  return export;
}

/* A grey pixel: the same value in blue, green and red. */
static uint32_t grey(uint32_t level, uint32_t reserved) {
  return reserved << 24 | level << 16 | level << 8 | level;
}

static void fill(HMODULE dll) {
  /* Colour 0x336699 at level 30 over one pixel (blue 32, green 128, red 240). */
  FillFn plain = (FillFn)find(dll, "?DrawSemiTrans_subNormal@@YAX" P "TPXDATA@@HHHHHK@Z");
  FillFn mmx = (FillFn)find(dll, "?DrawSemiTrans_subMMX@@YAX" P "TPXDATA@@HHHHHK@Z");
  if (!plain || !mmx) return;
  PXDATA pixel[2] = {{0x7FF08020u}, {0x7FF08020u}};
  plain(&pixel[0], 1, 1, 1, 1, 30, 0x336699ul);
  mmx(&pixel[1], 1, 1, 1, 1, 30, 0x336699ul);
  check("semi-transparent fill, plain", pixel[0].value, 0x7FB36D2Du);
  check("semi-transparent fill, MMX", pixel[1].value, 0x00B26D2Cu);
}

/* A 3 x 3 grey picture in memory order and what a blur at 0.5 makes of it. */
static const uint32_t blur_input[9] = {0, 40, 80, 120, 160, 200, 240, 16, 32};
static const uint32_t blur_expected[9] = {22, 62, 82, 111, 125, 153, 213, 86, 46};

static void blur(HMODULE dll) {
  Export blur = find(dll, "?BokashiBitmap@@YAX" P "TPXDATA@@HHM@Z");
  if (!blur) return;
  for (int s = 0; s < SHIFTS; ++s) {
    PXDATA pixels[9];
    for (int i = 0; i < 9; ++i) pixels[i].value = grey(blur_input[i], 0x7F);
#if defined(_WIN64)
    ((BlurFn)blur)(pixels, 3, 3, 0.5f);
#else
    const uint32_t arguments[4] = {word_of_pointer(pixels), 3, 3, word_of_float(0.5f)};
    call_shifted(blur, arguments, 4, shifts[s]);
#endif
    for (int i = 0; i < 9; ++i) {
      char what[64];
      snprintf(what, sizeof what, "blur 3 x 3 at 0.5, stack -%d, pixel %d", shifts[s], i);
      check(what, pixels[i].value, grey(blur_expected[i], 0x7F));
    }
  }
}

/* A 32-bit bottom-up DIB section of width x height in a new memory DC. */
typedef struct {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  uint32_t* pixels;
} Section;

static int make_section(Section* section, int width, int height) {
  BITMAPINFO info;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = NULL;
  section->dc = CreateCompatibleDC(NULL);
  section->bitmap = CreateDIBSection(section->dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  section->pixels = bits;
  if (!section->dc || !section->bitmap) {
    printf("  cannot make a %d x %d section\n", width, height);
    ++failures;
    return 0;
  }
  section->previous = SelectObject(section->dc, section->bitmap);
  return 1;
}

static void free_section(Section* section) {
  if (section->bitmap) {
    SelectObject(section->dc, section->previous);
    DeleteObject(section->bitmap);
  }
  if (section->dc) DeleteDC(section->dc);
}

/* The same blur through a device context: a bottom-up section's scan line i
 * is its memory row i. */
static void blur_dc(HMODULE dll) {
  Export blur = find(dll, "?BokashiBitmap2@@YAX" P "UHDC__@@HHM@Z");
  if (!blur) return;
  for (int s = 0; s < SHIFTS; ++s) {
    Section section = {0};
    if (make_section(&section, 3, 3)) {
      for (int i = 0; i < 9; ++i) section.pixels[i] = grey(blur_input[i], 0);
      GdiFlush();
#if defined(_WIN64)
      ((BlurDcFn)blur)(section.dc, 3, 3, 0.5f);
#else
      const uint32_t arguments[4] = {word_of_pointer(section.dc), 3, 3, word_of_float(0.5f)};
      call_shifted(blur, arguments, 4, shifts[s]);
#endif
      GdiFlush();
      for (int i = 0; i < 9; ++i) {
        char what[64];
        snprintf(what, sizeof what, "blur of a DC 3 x 3 at 0.5, stack -%d, pixel %d", shifts[s], i);
        check(what, section.pixels[i] & 0xFFFFFF, grey(blur_expected[i], 0));
      }
    }
    free_section(&section);
  }
}

static void stretch(HMODULE dll) {
  /* An exact 2:1 reduction between sections, blue bytes only. */
  Export stretch = find(dll, "?OrgStretchBlt@@YAH" P "UHDC__@@HH0HH@Z");
  if (!stretch) return;
  static const uint32_t expected[4] = {38, 58, 118, 138};
  for (int s = 0; s < SHIFTS; ++s) {
    Section source = {0}, dest = {0};
    if (make_section(&source, 4, 4) && make_section(&dest, 2, 2)) {
      for (int i = 0; i < 16; ++i) source.pixels[i] = 10u * (uint32_t)(i + 1);
      GdiFlush();
#if defined(_WIN64)
      const uint32_t result = (uint32_t)((StretchFn)stretch)(dest.dc, 2, 2, source.dc, 4, 4);
#else
      const uint32_t arguments[6] = {word_of_pointer(dest.dc), 2, 2, word_of_pointer(source.dc),
                                     4, 4};
      const uint32_t result = call_shifted(stretch, arguments, 6, shifts[s]);
#endif
      char what[64];
      snprintf(what, sizeof what, "stretch 4 x 4 to 2 x 2, stack -%d, result", shifts[s]);
      check(what, result, 1);
      GdiFlush();
      for (int i = 0; i < 4; ++i) {
        snprintf(what, sizeof what, "stretch 4 x 4 to 2 x 2, stack -%d, pixel %d", shifts[s], i);
        check(what, dest.pixels[i], expected[i]);
      }
    }
    free_section(&dest);
    free_section(&source);
  }
}

/* The DLL's entry routine sees threads start and end; nothing changes. */
static DWORD WINAPI ask_version(LPVOID version) { return (DWORD)((VersionFn)(Export)version)(); }

static void version(HMODULE dll) {
  VersionFn version = (VersionFn)find(dll, "?GetKVRNimage_version@@YAHXZ");
  if (!version) return;
  check("version", (uint32_t)version(), 353);
  HANDLE thread = CreateThread(NULL, 0, ask_version, (LPVOID)version, 0, NULL);
  DWORD answer = 0;
  if (!thread || WaitForSingleObject(thread, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeThread(thread, &answer)) {
    printf("  cannot run a thread\n");
    ++failures;
  }
  if (thread) CloseHandle(thread);
  check("version, from a thread of its own", answer, 353);
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "KVRNimage.dll";
  HMODULE dll = LoadLibraryA(path);
  if (!dll) {
    printf("cannot load %s (error %lu)\n", path, (unsigned long)GetLastError());
    return 1;
  }
  printf("loaded %s\n", path);
  version(dll);
  fill(dll);
  blur(dll);
  blur_dc(dll);
  stretch(dll);
  if (!FreeLibrary(dll)) {
    printf("cannot unload %s\n", path);
    ++failures;
  }
  printf(failures ? "%d results wrong\n" : "all results right\n", failures);
  return failures ? 1 : 0;
}
