/* SPDX-License-Identifier: MIT */
/* A host application in C that uses KVRNimage as C hosts do: it loads the
 * library at run time with KVRNimage_load() (KVRNimage/frame/KVRNimage_c.h),
 * which finds every export by its decorated name, draws with a fill, a blur
 * and a stretch, and checks the pixels against results worked out by hand.
 * Prints what it did; exits with 0 when every export is there and every
 * result right. The same source on Windows (the DLL, the platform's own
 * device contexts) and on Linux (the shared library, whose software drawing
 * layer makes the device contexts); C89 and later.
 *
 *   host [path of KVRNimage.dll or libKVRNimage.so.3]
 *
 * Build it from the kit or the installed headers alone, for example
 *   x86_64-w64-mingw32-gcc -std=c89 -pedantic -I include host.c -lgdi32 -o host.exe
 *   cc -std=c99 -Wall -Werror host.c -o host   (-ldl before glibc 2.34)
 */
#include "KVRNimage/frame/KVRNimage_c.h"

#include <stdio.h>
#include <string.h>

static KVRNimage_functions kvrn;

/* The drawing layer: the platform's on Windows, the library's elsewhere.
 * BI_RGB and DIB_RGB_COLORS are 0 on both. */
#if defined(_WIN32)
#define SURFACE(operation) operation
#else
#define SURFACE(operation) kvrn.operation
#endif

/* On 32-bit Windows each blur and stretch is also called with the stack
 * pointer 4, 8 and 12 bytes below the 16-byte boundary: hosts built by other
 * compilers keep only 4-byte alignment, and the DLL's SSE code must work all
 * the same. Elsewhere the calling convention keeps the stack aligned in every
 * caller: each export is called once, directly. */
#if defined(_WIN32) && !defined(_WIN64) && defined(__GNUC__)
#define SHIFTED_CALLS 1
typedef void (*Export)(void);

/* Calls `function` with `count` 32-bit arguments and returns its EAX, with
 * the stack pointer `shift` bytes (0, 4, 8 or 12) below the 16-byte boundary
 * at the call. */
unsigned int call_shifted(Export function, const unsigned int* arguments, int count, int shift);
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

static unsigned int word_of_pointer(const void* pointer) { return (unsigned int)pointer; }

static unsigned int word_of_float(float value) {
  unsigned int word;
  memcpy(&word, &value, sizeof word);
  return word;
}
#else
#define SHIFTED_CALLS 0
static const int shifts[1] = {0};
#endif
#define SHIFTS ((int)(sizeof shifts / sizeof shifts[0]))

static int failures = 0;

static void check(const char* what, unsigned long got, unsigned long expected) {
  printf("  %-52s 0x%08lX", what, got);
  if (got == expected) {
    printf("\n");
  } else {
    printf("  WRONG, expected 0x%08lX\n", expected);
    ++failures;
  }
}

/* A grey pixel: the same value in blue, green and red. */
static unsigned int grey(unsigned int level, unsigned int reserved) {
  return reserved << 24 | level << 16 | level << 8 | level;
}

static void fill(void) {
  /* Colour 0x336699 at level 30 over one pixel (blue 32, green 128, red 240). */
  PXDATA pixel[2];
  pixel[0].value = pixel[1].value = 0x7FF08020u;
  kvrn.DrawSemiTrans_subNormal(&pixel[0], 1, 1, 1, 1, 30, 0x336699ul);
  kvrn.DrawSemiTrans_subMMX(&pixel[1], 1, 1, 1, 1, 30, 0x336699ul);
  check("semi-transparent fill, plain", pixel[0].value, 0x7FB36D2Du);
  check("semi-transparent fill, MMX", pixel[1].value, 0x00B26D2Cu);
}

/* A 3 x 3 grey picture in memory order and what a blur at 0.5 makes of it. */
static const unsigned int blur_input[9] = {0, 40, 80, 120, 160, 200, 240, 16, 32};
static const unsigned int blur_expected[9] = {22, 62, 82, 111, 125, 153, 213, 86, 46};

static void blur(void) {
  int s, i;
  for (s = 0; s < SHIFTS; ++s) {
    PXDATA pixels[9];
    for (i = 0; i < 9; ++i) pixels[i].value = grey(blur_input[i], 0x7F);
#if SHIFTED_CALLS
    {
      unsigned int arguments[4];
      arguments[0] = word_of_pointer(pixels);
      arguments[1] = arguments[2] = 3;
      arguments[3] = word_of_float(0.5f);
      call_shifted((Export)kvrn.BokashiBitmap, arguments, 4, shifts[s]);
    }
#else
    kvrn.BokashiBitmap(pixels, 3, 3, 0.5f);
#endif
    for (i = 0; i < 9; ++i) {
      char what[64];
      sprintf(what, "blur 3 x 3 at 0.5, stack -%d, pixel %d", shifts[s], i);
      check(what, pixels[i].value, grey(blur_expected[i], 0x7F));
    }
  }
}

/* A 32-bit bottom-up DIB section of width x height in a new memory DC. */
typedef struct {
  struct HDC__* dc;
  void* bitmap;
  void* previous;
  unsigned int* pixels;
} Section;

static int make_section(Section* section, int width, int height) {
  struct tagBITMAPINFO info;
  void* bits = NULL;
  memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = 0; /* BI_RGB */
  section->dc = SURFACE(CreateCompatibleDC)(NULL);
  section->bitmap = SURFACE(CreateDIBSection)(section->dc, &info, 0 /* DIB_RGB_COLORS */,
                                              &bits, NULL, 0);
  section->pixels = (unsigned int*)bits;
  if (!section->dc || !section->bitmap) {
    printf("  cannot make a %d x %d section\n", width, height);
    ++failures;
    return 0;
  }
  section->previous = SURFACE(SelectObject)(section->dc, section->bitmap);
  return 1;
}

static void free_section(Section* section) {
  if (section->bitmap) {
    SURFACE(SelectObject)(section->dc, section->previous);
    SURFACE(DeleteObject)(section->bitmap);
  }
  if (section->dc) SURFACE(DeleteDC)(section->dc);
}

/* The same blur through a device context: a bottom-up section's scan line i
 * is its memory row i. */
static void blur_dc(void) {
  int s, i;
  for (s = 0; s < SHIFTS; ++s) {
    Section section = {0};
    if (make_section(&section, 3, 3)) {
      for (i = 0; i < 9; ++i) section.pixels[i] = grey(blur_input[i], 0);
      SURFACE(GdiFlush)();
#if SHIFTED_CALLS
      {
        unsigned int arguments[4];
        arguments[0] = word_of_pointer(section.dc);
        arguments[1] = arguments[2] = 3;
        arguments[3] = word_of_float(0.5f);
        call_shifted((Export)kvrn.BokashiBitmap2, arguments, 4, shifts[s]);
      }
#else
      kvrn.BokashiBitmap2(section.dc, 3, 3, 0.5f);
#endif
      SURFACE(GdiFlush)();
      for (i = 0; i < 9; ++i) {
        char what[64];
        sprintf(what, "blur of a DC 3 x 3 at 0.5, stack -%d, pixel %d", shifts[s], i);
        check(what, section.pixels[i] & 0xFFFFFF, grey(blur_expected[i], 0));
      }
    }
    free_section(&section);
  }
}

static void stretch(void) {
  /* An exact 2:1 reduction between sections, blue bytes only. */
  static const unsigned int expected[4] = {38, 58, 118, 138};
  int s, i;
  for (s = 0; s < SHIFTS; ++s) {
    Section source = {0}, dest = {0};
    if (make_section(&source, 4, 4) && make_section(&dest, 2, 2)) {
      unsigned int result;
      char what[64];
      for (i = 0; i < 16; ++i) source.pixels[i] = 10u * (unsigned int)(i + 1);
      SURFACE(GdiFlush)();
#if SHIFTED_CALLS
      {
        unsigned int arguments[6];
        arguments[0] = word_of_pointer(dest.dc);
        arguments[1] = arguments[2] = 2;
        arguments[3] = word_of_pointer(source.dc);
        arguments[4] = arguments[5] = 4;
        result = call_shifted((Export)kvrn.OrgStretchBlt, arguments, 6, shifts[s]);
      }
#else
      result = (unsigned int)kvrn.OrgStretchBlt(dest.dc, 2, 2, source.dc, 4, 4);
#endif
      sprintf(what, "stretch 4 x 4 to 2 x 2, stack -%d, result", shifts[s]);
      check(what, result, 1);
      SURFACE(GdiFlush)();
      for (i = 0; i < 4; ++i) {
        sprintf(what, "stretch 4 x 4 to 2 x 2, stack -%d, pixel %d", shifts[s], i);
        check(what, dest.pixels[i], expected[i]);
      }
    }
    free_section(&dest);
    free_section(&source);
  }
}

#if defined(_WIN32)
/* The DLL's entry routine sees threads start and end; nothing changes. */
static DWORD WINAPI ask_version(LPVOID unused) {
  (void)unused;
  return (DWORD)kvrn.GetKVRNimage_version();
}

static void version_from_thread(void) {
  HANDLE thread = CreateThread(NULL, 0, ask_version, NULL, 0, NULL);
  DWORD answer = 0;
  if (!thread || WaitForSingleObject(thread, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeThread(thread, &answer)) {
    printf("  cannot run a thread\n");
    ++failures;
  }
  if (thread) CloseHandle(thread);
  check("version, from a thread of its own", answer, 353);
}
#endif

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : NULL;
  const char* missing = KVRNimage_load(&kvrn, path);
  if (missing) {
    printf("cannot load KVRNimage: %s is missing\n", missing);
    return 1;
  }
  printf("loaded %s\n", path ? path : "KVRNimage");
  check("version", (unsigned long)kvrn.GetKVRNimage_version(), 353);
#if defined(_WIN32)
  version_from_thread();
#endif
  fill();
  blur();
  blur_dc();
  stretch();
  if (!KVRNimage_unload(&kvrn)) {
    printf("cannot unload KVRNimage\n");
    ++failures;
  }
  printf(failures ? "%d results wrong\n" : "all results right\n", failures);
  return failures ? 1 : 0;
}
