/* SPDX-License-Identifier: MIT */
/* KVRNimage: image effects for 32-bit pixel buffers, device contexts and
 * windows. This header declares the library's 34 exports and its two shared
 * types.
 *
 * The exports are C++ functions, not extern "C": a host finds each one by its
 * decorated name, which carries the parameter types, so every parameter type
 * below is part of the interface and must not change.
 *
 * The header compiles as C89 and later (the two types only: C cannot name
 * the exports; KVRNimage/KVRNimage_c.h loads them for C) and as C++98 and
 * later, also inside a host's extern "C" { }. It includes no platform header:
 * the platform types that the exports take are declared by their tags, so it
 * may come before or after <windows.h>, <winsock2.h> or any other, with or
 * without STRICT, whatever the host's default calling convention. */
#ifndef KVRNIMAGE_FRAME_KVRNIMAGE_H
#define KVRNIMAGE_FRAME_KVRNIMAGE_H

#include "KVRNimage/frame/version.h"

/* <stdint.h> for hosts that had its names from this header; C89 has none,
 * and the types below do not need it. */
#if (defined(__cplusplus) && __cplusplus >= 201103L) || \
    (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L) || \
    (defined(_MSC_VER) && _MSC_VER >= 1600)
#include <stdint.h>
#endif

#if defined(_WIN32)
/* A host imports the exports from the DLL, a call going straight through
 * the import table; the library's own build, and a host that links a
 * static build, define KVRN_STATIC. (The DLL's export table is given by its
 * module-definition file.) */
#if defined(KVRN_STATIC)
#define KVRN_API
#else
#define KVRN_API __declspec(dllimport)
#endif
#else
#define KVRN_API __attribute__((visibility("default")))
#endif

/* The calling convention that the decorated names say, written out so that
 * a host compiled with another default (/Gz, /Gv, -mrtd) calls rightly. */
#if defined(_WIN32) && !defined(_WIN64)
#define KVRN_CALL __cdecl
#else
#define KVRN_CALL
#endif

#if defined(__cplusplus)
extern "C++" {
#if defined(_WIN32)
/* The platform's tagged types, as <windows.h> defines them with STRICT. */
struct HDC__;
struct HWND__;
struct tagRECT;
#else
/* The software platform's types, in namespace kvrn::soft: this header puts
 * nothing in the global namespace but the exports, PXDATA and BGIMAGE. Their
 * definitions (win32_api.h) need C++17; older hosts get the tags, enough to
 * pass pointers on. */
namespace kvrn {
namespace soft {
struct HDC__;
struct HWND__;
struct tagRECT;
}  /* namespace soft */
}  /* namespace kvrn */
#if __cplusplus >= 201703L
#include "KVRNimage/platform/soft/win32_api.h"
#endif
#endif
/* The declarations below write the platform's types by their Win32 names,
 * which stand for the tagged types until the end of this header only. */
/** \cond INTERNAL */
#pragma push_macro("HDC")
#pragma push_macro("HWND")
#pragma push_macro("RECT")
#undef HDC
#undef HWND
#undef RECT
#if defined(_WIN32)
#define HDC struct HDC__*
#define HWND struct HWND__*
#define RECT struct tagRECT
#else
#define HDC ::kvrn::soft::HDC__*
#define HWND ::kvrn::soft::HWND__*
#define RECT ::kvrn::soft::tagRECT
#endif
/** \endcond */
#endif

/**
 * \file KVRNimage.h
 * \brief The library's 34 exports, its two shared types, and the conventions
 * they share.
 *
 * Every export is a plain function that works only on what the caller hands
 * it (buffers, device contexts, windows, rectangles) and keeps nothing between
 * calls; see \ref threads. On Windows the platform types (`HDC`, `HWND`,
 * `RECT`, ...) are the real API's; on other systems they come from the
 * library's own software drawing layer, see \ref linux_layer.
 *
 * Conventions of every export that works on raw pixels:
 * - A pixel is a ::PXDATA: bytes blue, green, red and the reserved byte, in
 *   memory order. No export treats the reserved byte as a colour or opacity.
 * - A pixel buffer is rows of ::PXDATA, the start of each row a fixed number
 *   of *pixels* (not bytes) after the previous one: the stride. Rows are
 *   numbered from 0 in memory order from the pointer passed. The library's
 *   own bitmaps are bottom-up (positive height), so memory row 0 is the
 *   picture's *bottom* row; in a bottom-up buffer of H rows the picture rows
 *   t (inclusive, from the top) to b (exclusive) are `endRow` = H − t and
 *   `height` = b − t.
 * - A colour is an `unsigned long` laid out 0x00BBGGRR (red in bits 0–7):
 *   its red byte goes to pixel byte 2, its blue byte to pixel byte 0. Bits
 *   24–31 are ignored.
 * - A level is an `int` from 0 to 100: the share, in percent, of the pixel
 *   already there that remains; the colour gets 100 − level. Levels below 0
 *   act as 0 and levels above 100 as 100.
 * - The pixel kernels check no pointer, size or stride: the caller keeps
 *   every area it names inside its buffers.
 *
 * Instruction sets, by architecture; every build gives the same bits:
 * - 32-bit x86 (the 32-bit Windows DLL): the MMX variants need MMX (and empty
 *   the MMX state on every way out, so the caller's x87 code works after
 *   them); the blurs and stretches need SSE2, because their single-precision
 *   arithmetic must round the same way on every build; every other export
 *   runs on the base instruction set.
 * - x86-64 (the 64-bit DLL, the Linux library): every export needs only the
 *   base instruction set, of which SSE2 is part; the MMX variants compute
 *   the MMX rule without MMX instructions. The Linux library's x86-64-v3 and
 *   x86-64-v4 builds (AVX2, AVX-512), which glibc's loader takes only on a
 *   processor of that level, are the same exports.
 * - 64-bit ARM (aarch64, the Linux library): every export, the MMX variants
 *   included, needs only the base instruction set, of which NEON is part.
 *
 * The library never tests the processor: the caller chooses the variant, and
 * on Linux the system's loader the build.
 */

/**
 * \def KVRN_API
 * \brief Marks the 34 exports, the only functions the shared library exports
 * (besides, off Windows, the software drawing layer's platform operations).
 * A host needs nothing of it: it finds each export by its decorated name.
 * On Windows it imports them (`__declspec(dllimport)`), unless KVRN_STATIC
 * is defined, as the library's own build and a host of a static build do.
 */

/**
 * \def KVRN_CALL
 * \brief The exports' calling convention, `__cdecl` on 32-bit Windows (what
 * their decorated names say), written in every declaration so that hosts
 * compiled with another default (`/Gz`, `/Gv`, `-mrtd`) call them rightly.
 */

/**
 * \defgroup types Shared types
 * \brief The pixel and the background image's size.
 * @{
 */

/**
 * \brief One pixel of a 32-bit device-independent bitmap, as two views of the
 * same four bytes.
 *
 * The platform is little-endian, so read as #value a pixel is 0xXXRRGGBB,
 * where XX is the reserved byte. Note that this is not the layout of a colour
 * argument (0x00BBGGRR): red and blue change places.
 */
union PXDATA {
  /** The whole pixel as one word, 0xXXRRGGBB. */
  unsigned int value;
  /** The bytes in memory order: [0] blue, [1] green, [2] red, [3] reserved
   * (no colour; each export says whether it keeps it or writes 0). */
  unsigned char bytes[4];
};

/**
 * \brief The size of a background image.
 *
 * The image's pixels are not here: they are the bitmap the caller has
 * selected into the placement's source device context, with the image's
 * top-left pixel at that context's origin. The placements read these two
 * fields and nothing else, and never write them.
 */
struct BGIMAGE {
  /** Width of the image in pixels; at least 1 to draw anything. */
  int width;
  /** Height of the image in pixels; at least 1 to draw anything. */
  int height;
};

/** \cond INTERNAL */
#if !defined(__cplusplus)
typedef union PXDATA PXDATA;
typedef struct BGIMAGE BGIMAGE;
#endif
/* The fixed sizes, in words C89 has: unsigned int and int are 32 bits on
 * every platform of the library. A negative array size stops the build. */
#if defined(__cplusplus)
namespace kvrn {
#endif
typedef char KVRN_PXDATA_is_4_bytes[sizeof(PXDATA) == 4 ? 1 : -1];
typedef char KVRN_BGIMAGE_is_8_bytes[sizeof(BGIMAGE) == 8 ? 1 : -1];
#if defined(__cplusplus)
}  /* namespace kvrn */
#endif
/** \endcond */

/** @} */

/* C cannot name the exports: they are declared for C++ only. */
#if defined(__cplusplus)

/**
 * \defgroup version Version query
 * \brief The library's version number.
 * @{
 */

/**
 * \brief The library's version, 353 (0x161), on every call: KVRN_VERSION,
 * major × 100 + minor.
 *
 * Does nothing else: no memory, no platform call, any thread.
 * Base instruction set. Cost: constant.
 * \return 353.
 */
KVRN_API int KVRN_CALL GetKVRNimage_version();

/** @} */

/**
 * \defgroup fills Semi-transparent colour fills
 * \brief A colour laid over a block of a pixel buffer, alone or under a mask,
 * in a plain and an MMX variant.
 *
 * The area is `height` rows of `width` pixels: memory rows `endRow` −
 * `height` up to `endRow` − 1, each from column 0 (to start at another
 * column, pass a pointer to that column's pixel in row 0). Pixel (row r,
 * column c) is element r × `stride` + c, stride in pixels. Nothing outside
 * the area is read or written, stride padding included.
 *
 * The two rules, for a pixel byte p_k (k = 0 blue, 1 green, 2 red) and the
 * matching colour channel c_k at level L:
 * - plain: r_k = (p_k × L + c_k × (100 − L)) / 100, truncated; byte 3 kept.
 * - MMX: with s = L × 128 / 100 and t_k = c_k × (128 − s) / 128 (both
 *   truncated), r_k = p_k × s / 128 + t_k, each quotient truncated on its
 *   own; byte 3 becomes 0. A channel lies between 3 below and 2 above the
 *   plain result, and equals it at levels 0 and 100.
 *
 * The colour's share is computed once per call; per pixel the plain variant
 * makes one multiplication and one division by 100 per channel, the MMX
 * variant one four-lane multiply, shift, add and pack. In the 32-bit DLL the
 * plain variant instead looks each channel up in tables of the rule that the
 * call builds, for areas of 160 pixels and more.
 * @{
 */

/**
 * \brief Lays `color` over a block of `pixels` at `level`, plain integer
 * rule; the reserved byte is kept.
 *
 * Reads and writes only the area's pixels, in place. No memory, no platform
 * call. Base instruction set. Cost: proportional to `width` × `height`.
 *
 * \param pixels Row 0, column 0 of the buffer; rewritten in place.
 * \param width Pixels blended in each row, from column 0. 0 or less: nothing
 *        is written.
 * \param height Rows blended. 0 or less: nothing is written.
 * \param stride Pixels (not bytes) from the start of one row to the next;
 *        at least `width` for rows not to overlap.
 * \param endRow The memory row after the last one blended; the first is
 *        `endRow` − `height`, which must be 0 or more.
 * \param level 0 to 100, the share of each pixel that remains; below 0 acts
 *        as 0, above 100 as 100.
 * \param color The colour, 0x00BBGGRR; bits 24–31 are ignored.
 */
KVRN_API void KVRN_CALL DrawSemiTrans_subNormal(PXDATA* pixels, int width, int height, int stride,
                                                int endRow, int level, unsigned long color);
/**
 * \brief Lays `color` over a block of `pixels` at `level`, MMX rule; the
 * reserved byte becomes 0.
 *
 * Same area and parameters as DrawSemiTrans_subNormal(); the channels differ
 * from it by −3 to +2 between levels 1 and 99. Needs MMX in the 32-bit DLL
 * and empties the MMX state on every way out, the empty area included. Cost:
 * proportional to `width` × `height`, one pixel per step.
 *
 * \param pixels Row 0, column 0 of the buffer; rewritten in place.
 * \param width Pixels blended in each row, from column 0. 0 or less: nothing
 *        is written.
 * \param height Rows blended. 0 or less: nothing is written.
 * \param stride Pixels (not bytes) from the start of one row to the next.
 * \param endRow The memory row after the last one blended; the first is
 *        `endRow` − `height`, which must be 0 or more.
 * \param level 0 to 100, the share of each pixel that remains; below 0 acts
 *        as 0, above 100 as 100.
 * \param color The colour, 0x00BBGGRR; bits 24–31 are ignored.
 */
KVRN_API void KVRN_CALL DrawSemiTrans_subMMX(PXDATA* pixels, int width, int height, int stride,
                                             int endRow, int level, unsigned long color);

/**
 * \brief Lays `markedColor` over the pixels whose mask pixel is marked and,
 * if `fillUnmarked`, `unmarkedColor` over the others; plain rule, reserved
 * byte kept.
 *
 * A mask pixel is marked when its byte 2 (red) is not 0; any value 1 to 255
 * counts the same, and bytes 0, 1 and 3 of the mask are never looked at.
 * Row j, column i of the pixel area goes with row j, column i of the mask
 * area, whose rows may lie at another stride and position. The mask is only
 * read; with `fillUnmarked` 0, the pixels of unmarked mask pixels are never
 * written and keep all four bytes. No memory, no platform call. Base
 * instruction set. Cost: proportional to `width` × `height`.
 *
 * \param pixels Row 0, column 0 of the buffer; rewritten in place.
 * \param mask Row 0, column 0 of the mask buffer; read only.
 * \param width Pixels treated in each row, from column 0. 0 or less: nothing
 *        is written.
 * \param height Rows treated, the same in both buffers. 0 or less: nothing is
 *        written.
 * \param stride Row distance of `pixels`, in pixels.
 * \param endRow The row of `pixels` after the area's last; `endRow` −
 *        `height` must be 0 or more.
 * \param maskStride Row distance of `mask`, in pixels.
 * \param maskEndRow The row of `mask` after the mask area's last;
 *        `maskEndRow` − `height` must be 0 or more.
 * \param level 0 to 100 for both colours; below 0 acts as 0, above 100 as 100.
 * \param markedColor Colour for pixels whose mask pixel is marked, 0x00BBGGRR.
 * \param unmarkedColor Colour for the other pixels when `fillUnmarked` is not
 *        0, 0x00BBGGRR.
 * \param fillUnmarked Not 0: unmarked pixels get `unmarkedColor`; 0: they stay
 *        untouched.
 */
KVRN_API void KVRN_CALL DrawSemiTransMJump_subNormal(PXDATA* pixels, PXDATA* mask, int width,
                                                     int height, int stride, int endRow,
                                                     int maskStride, int maskEndRow, int level,
                                                     unsigned long markedColor,
                                                     unsigned long unmarkedColor, int fillUnmarked);
/**
 * \brief The masked fill of DrawSemiTransMJump_subNormal() with the MMX rule;
 * every blended pixel's reserved byte becomes 0.
 *
 * Pixels left untouched (unmarked, `fillUnmarked` 0) keep all four bytes.
 * Needs MMX in the 32-bit DLL and empties the MMX state on every way out.
 * Cost: proportional to `width` × `height`.
 *
 * \param pixels Row 0, column 0 of the buffer; rewritten in place.
 * \param mask Row 0, column 0 of the mask buffer; read only.
 * \param width Pixels treated in each row, from column 0. 0 or less: nothing
 *        is written.
 * \param height Rows treated, the same in both buffers. 0 or less: nothing is
 *        written.
 * \param stride Row distance of `pixels`, in pixels.
 * \param endRow The row of `pixels` after the area's last.
 * \param maskStride Row distance of `mask`, in pixels.
 * \param maskEndRow The row of `mask` after the mask area's last.
 * \param level 0 to 100 for both colours; below 0 acts as 0, above 100 as 100.
 * \param markedColor Colour for pixels whose mask pixel is marked, 0x00BBGGRR.
 * \param unmarkedColor Colour for the other pixels when `fillUnmarked` is not
 *        0, 0x00BBGGRR.
 * \param fillUnmarked Not 0: unmarked pixels get `unmarkedColor`; 0: they stay
 *        untouched.
 */
KVRN_API void KVRN_CALL DrawSemiTransMJump_subMMX(PXDATA* pixels, PXDATA* mask, int width,
                                                  int height, int stride, int endRow,
                                                  int maskStride, int maskEndRow, int level,
                                                  unsigned long markedColor,
                                                  unsigned long unmarkedColor, int fillUnmarked);

/** @} */

/**
 * \defgroup fades Fade steps
 * \brief One frame of a fade between a picture and a colour, over a run of
 * pixels, with the rules of the \ref fills.
 *
 * A run is `count` consecutive pixels with no rows or stride; a whole bitmap
 * of width w and height h is one run of w × h. The `FeedIn` exports read a
 * kept source and write a separate destination, so each frame depends on its
 * own level only; the `FeedOut` exports work in place, so each call starts
 * from what the last one left. Which levels follow one another is the
 * caller's affair.
 * @{
 */

/**
 * \brief `dest`[i] becomes the plain blend of `src`[i] with `color`; bytes 0–2
 * only.
 *
 * Byte 3 of each destination pixel keeps the value it had (it is not copied
 * from the source). `src` is only read (unless it is `dest`). Each pixel is
 * read before it is written: `dest` equal to `src` gives FeedOutNormal(), and
 * a destination run that starts inside its source run gives what one pixel
 * after another would. No memory, no platform call. Base instruction set. Cost:
 * proportional to `count`.
 *
 * \param dest The run written, `count` pixels.
 * \param src The run read, `count` pixels.
 * \param count Pixels in each run. 0 or less: nothing is written.
 * \param level 0 to 100, the share of the source pixel that remains; below 0
 *        acts as 0, above 100 as 100.
 * \param color The colour, 0x00BBGGRR; bits 24–31 are ignored.
 */
KVRN_API void KVRN_CALL FeedInNormal(PXDATA* dest, PXDATA* src, int count, int level,
                                     unsigned long color);
/**
 * \brief `dest`[i] becomes the MMX blend of `src`[i] with `color`; whole word,
 * byte 3 = 0.
 *
 * `src` is only read; `dest` equal to `src` gives FeedOutMMX(). Needs MMX in
 * the 32-bit DLL and empties the MMX state on every way out. Cost:
 * proportional to `count`.
 *
 * \param dest The run written, `count` pixels.
 * \param src The run read, `count` pixels.
 * \param count Pixels in each run. 0 or less: nothing is written.
 * \param level 0 to 100, the share of the source pixel that remains; below 0
 *        acts as 0, above 100 as 100.
 * \param color The colour, 0x00BBGGRR; bits 24–31 are ignored.
 */
KVRN_API void KVRN_CALL FeedInMMX(PXDATA* dest, PXDATA* src, int count, int level,
                                  unsigned long color);
/**
 * \brief Each of `count` pixels becomes its plain blend with `color`, in
 * place; byte 3 kept.
 *
 * Applied again to its own output it moves the run further towards the
 * colour. No memory, no platform call. Base instruction set. Cost:
 * proportional to `count`.
 *
 * \param pixels The run, rewritten in place.
 * \param count Pixels in the run. 0 or less: nothing is written.
 * \param level 0 to 100, the share of each pixel that remains; below 0 acts
 *        as 0, above 100 as 100.
 * \param color The colour, 0x00BBGGRR; bits 24–31 are ignored.
 */
KVRN_API void KVRN_CALL FeedOutNormal(PXDATA* pixels, int count, int level, unsigned long color);
/**
 * \brief Each of `count` pixels becomes its MMX blend with `color`, in place;
 * byte 3 becomes 0.
 *
 * Needs MMX in the 32-bit DLL and empties the MMX state on every way out.
 * Cost: proportional to `count`.
 *
 * \param pixels The run, rewritten in place.
 * \param count Pixels in the run. 0 or less: nothing is written.
 * \param level 0 to 100, the share of each pixel that remains; below 0 acts
 *        as 0, above 100 as 100.
 * \param color The colour, 0x00BBGGRR; bits 24–31 are ignored.
 */
KVRN_API void KVRN_CALL FeedOutMMX(PXDATA* pixels, int count, int level, unsigned long color);

/** @} */

/**
 * \defgroup blur Blur
 * \brief A one-pass 3 × 3 softening whose strength is one float, of a pixel
 * buffer or of the bitmap selected into a device context.
 *
 * The weights are integers on a scale of 40000: centre = `selfWeight` ×
 * 40000 (single precision) truncated and clamped to 0…40000, neighbour =
 * (40000 − centre) / 8. Each of bytes 0–2 becomes (centre × P + neighbour ×
 * sum of the eight neighbours) / 40000, truncated; byte 3 is kept. Every sum
 * uses input values only, as if from a snapshot of the picture. Neighbours
 * outside the picture take values from inside it: on the first row
 * NW = W, N = P, NE = E; on the last row SW = W, S = P and SE = W; in the
 * first column W, NW and SW take P; in the last column E takes P and NE and
 * SE take W.
 * @{
 */

/**
 * \brief Blurs a buffer of `width` × `height` pixels in place; `selfWeight`
 * 1.0 keeps every pixel, 0.0 takes the mean of its eight neighbours.
 *
 * Rows lie back to back (stride = `width`), row 0 first in memory; "north"
 * is the row before in memory. Reads and writes the buffer's pixels only;
 * byte 3 of every pixel is kept. Memory: one zero-filled block of movable
 * global memory of `width` × 8 bytes (two rows), released before return; if
 * it cannot be had or locked the call returns at once with the buffer
 * untouched. Needs SSE2 in the 32-bit DLL. Cost: one pass, proportional to
 * `width` × `height`, two multiplications and one division per channel.
 * OrgStretchBlt() calls it before strong reductions.
 *
 * \param pixels The buffer, `width` × `height` pixels; rewritten in place.
 * \param width Pixels per row. 0 or less: nothing changes and no memory is
 *        asked for.
 * \param height Rows. 0 or less: nothing changes and no memory is asked for.
 * \param selfWeight The share of each pixel's own value, meaningful from 0.0
 *        to 1.0. Above 1.0 acts as 1.0, below 0.0 as 0.0; a value that is not
 *        a number, or whose product with 40000 does not fit an `int`, acts as
 *        1.0 (the picture stays as it is).
 */
KVRN_API void KVRN_CALL BokashiBitmap(PXDATA* pixels, int width, int height, float selfWeight);
/**
 * \brief Blurs the bitmap selected into `dc` scan line by scan line, with the
 * rule of BokashiBitmap().
 *
 * The function never needs the bitmap's own memory: it fetches lines with
 * `GetDIBits` and writes each one back with `SetDIBits` as soon as it is
 * blurred, through a bottom-up 32-bit header of `width` × `height`, so scan
 * line 0, the "first row" of the rule, is the picture's *bottom* line. The
 * lines written equal what BokashiBitmap() makes of a buffer holding scan
 * lines 0 to `height` − 1. Bitmaps of any depth work; the platform converts
 * the lines.
 *
 * Memory: two zero-filled blocks of movable global memory, `width` × 8 and
 * `width` × 12 bytes (five lines whatever the height), released before
 * return. Failures, all silent: a block that cannot be had or locked, or a
 * first fetch (lines 0 and 1) that returns 0, leaves the bitmap untouched;
 * line i is blurred after line i + 2 is fetched, so a fetch that fails while
 * line i is next leaves lines 0 to i − 1 blurred and the rest unchanged, and
 * a write-back that fails for line i ends the call with lines i and up
 * unchanged. Needs SSE2 in the 32-bit DLL. Cost: proportional to `width` ×
 * `height`, plus one fetch and one write-back per line.
 *
 * \param dc A device context with a bitmap selected into it; that bitmap is
 *        rewritten.
 * \param width Pixels per line, written into the transfer header as given;
 *        the bitmap's own size is not asked for. 0 or less: nothing changes,
 *        and no memory or transfer is asked for.
 * \param height Lines processed, from scan line 0. 0 or less: nothing
 *        changes (the first fetch is still made).
 * \param selfWeight As in BokashiBitmap().
 */
KVRN_API void KVRN_CALL BokashiBitmap2(HDC dc, int width, int height, float selfWeight);

/** @} */

/**
 * \defgroup stretch Resampling stretch
 * \brief The bitmap of one device context drawn resized into the 32-bit
 * section of another with the library's own twelve-tap kernel.
 *
 * The kernel computes every destination pixel as a weighted mean of the
 * source pixel under the sample point, its four straight neighbours, one
 * pixel two steps away along each axis on the near side, and its four corner
 * neighbours, with weights from each axis's scale factor (source size /
 * destination size, in single precision). Destination row y is sampled
 * around source row (y + 0.5) × scaleY, rows counted in memory order in both
 * bitmaps, so the picture keeps its orientation. Every channel is truncated,
 * never rounded; every pixel written has its reserved byte 0. All of the
 * kernel's arithmetic is single precision in a fixed order, so every build
 * gives the same bytes.
 *
 * The destination must be a 32-bit section with addressable pixel memory,
 * exactly `destWidth` pixels wide (the row pitch is taken as `destWidth` × 4
 * bytes) and at least `destHeight` rows high. Both exports return 1 when the
 * destination was drawn and 0 on failure. Where the kernel runs (sizes that
 * differ; for OrgStretchBlt2(), at least one axis enlarged) they also return
 * 0, before any pixel is written, for a device context whose bitmap cannot be
 * described, a destination that is not a 32-bit bitmap with pixel memory, a
 * destination bitmap smaller than the size asked for, and a source size
 * below 1; the equal-size copy and OrgStretchBlt2()'s halftone reduction test
 * none of these and return 1. A destination of zero or negative width or
 * height has nothing drawn into it on any path.
 * @{
 */

/**
 * \brief Draws `srcDC`'s bitmap resized to `destWidth` × `destHeight` into
 * `destDC`'s 32-bit section, pre-blurring strong reductions.
 *
 * Equal sizes: one `BitBlt` copy (none for an empty destination) and result
 * 1, whatever it reports; no other test is made. Otherwise the source pixels
 * are the source bitmap's own memory when it is 32-bit with addressable
 * pixel memory (it must then be at least `srcWidth` × `srcHeight`), or else
 * (another depth, or a 32-bit bitmap without pixel memory, as a 32-bit
 * display's compatible bitmaps are) a temporary 32-bit copy made with
 * `CreateCompatibleDC`, `CreateDIBSection` and `BitBlt`, released before
 * return. When the larger factor exceeds 2.001 and the source is at most 3096
 * pixels each way, the source pixels are first blurred in place by
 * BokashiBitmap() with strength 1 / (factor + 0.05): **a 32-bit source bitmap
 * with pixel memory stays blurred after the call**; a source drawn through
 * the copy is left as it is. Then every destination pixel of rows 0 to `destHeight` − 1, columns 0
 * to `destWidth` − 1, is written.
 *
 * Needs SSE2 in the 32-bit DLL. Cost: proportional to `destWidth` ×
 * `destHeight` (twelve taps a pixel), plus one pass over the source for the
 * pre-blur and, for a source drawn through the copy, one copy of it; no
 * platform call per pixel.
 *
 * \param destDC Device context whose selected bitmap is the destination
 *        section.
 * \param destWidth Destination width in pixels, also its row pitch. 0 or less
 *        (with sizes not equal): nothing is drawn, result 1 once the surfaces
 *        pass their tests.
 * \param destHeight Destination rows, from memory row 0. 0 or less: as for
 *        `destWidth`.
 * \param srcDC Device context whose selected bitmap is the source, of any
 *        depth.
 * \param srcWidth Source width in pixels, at least 1.
 * \param srcHeight Source height in pixels, at least 1.
 * \return 1 when drawn (by the kernel or the equal-size copy); 0 when a
 *         temporary surface cannot be made or a surface fails its tests (the
 *         destination not 32-bit, among them), and then no destination pixel
 *         was written and the source was not blurred.
 */
KVRN_API int KVRN_CALL OrgStretchBlt(HDC destDC, int destWidth, int destHeight, HDC srcDC,
                                     int srcWidth, int srcHeight);
/**
 * \brief The stretch of OrgStretchBlt() that leaves pure reductions to the
 * platform's halftone stretch and reads the source five scan lines at a
 * time; the source is never written.
 *
 * Equal sizes: one `BitBlt` copy, result 1. No axis enlarged (`destWidth` ≤
 * `srcWidth` and `destHeight` ≤ `srcHeight`): `SetStretchBltMode(HALFTONE)`,
 * `SetBrushOrgEx(0, 0)` and one `StretchBlt` of the whole source into the
 * whole destination, result 1 whatever they report; neither surface is
 * tested on this path, and an empty destination gets none of these calls.
 * Otherwise the kernel of OrgStretchBlt() runs without any pre-blur, reading
 * the source through `GetDIBits` into a band of five scan lines (one block of
 * movable global memory, `srcWidth` × 20 bytes, followed by the kernel's
 * column tables, about 36 bytes per destination column, in steps of 128
 * columns; released before return). The source may have any depth; its scan
 * line 0 is its bottom line. On a bottom-up source the pixels equal
 * OrgStretchBlt()'s whenever that one does not pre-blur.
 *
 * Needs SSE2 in the 32-bit DLL. Cost: the platform's halftone stretch for
 * reductions; otherwise proportional to `destWidth` × `destHeight`, plus one
 * fetch of each source line as the band moves (a jump of more than four lines
 * refetches the band).
 *
 * \param destDC Device context whose selected bitmap is the destination.
 * \param destWidth Destination width in pixels, also its row pitch on the
 *        kernel path.
 * \param destHeight Destination rows, from memory row 0.
 * \param srcDC Device context whose selected bitmap is the source, of any
 *        depth; only read.
 * \param srcWidth Source width in pixels, at least 1.
 * \param srcHeight Source height in pixels, at least 1.
 * \return 1 when drawn (copy, halftone stretch or kernel); 0 when the band
 *         cannot be had or locked, a surface fails its tests or a fetch fails.
 *         After a fetch fails for destination row y, rows 0 to y − 1 have
 *         been written and the rest are untouched; otherwise nothing was
 *         written.
 */
KVRN_API int KVRN_CALL OrgStretchBlt2(HDC destDC, int destWidth, int destHeight, HDC srcDC,
                                      int srcWidth, int srcHeight);

/** @} */

/**
 * \defgroup bg_window Background placements in a window
 * \brief The background image placed behind a window's content, tiled or
 * single, anchored at a corner or the centre of the window's client area.
 *
 * Coordinates:
 * - The **placement area** is the client area of `areaWnd` when it is not
 *   null, otherwise of `paintWnd` (`GetClientRect`, read on every call): aw ×
 *   ah pixels with its top-left at (0, 0). The image is anchored in it at
 *   left-top (0, 0), left-bottom (0, ah − h), right-top (aw − w, 0),
 *   right-bottom (aw − w, ah − h) or centre ((aw − w) / 2, (ah − h) / 2),
 *   halvings truncating toward zero.
 * - `viewRect` is the part of the placement area being painted, in area
 *   coordinates: area point (px, py) lands at destination point
 *   (px − viewRect.left, py − viewRect.top). Its left and top must not be
 *   negative.
 * - `destRect` is the part of `destDC` to cover; it begins at (0, 0), so its
 *   right and bottom are the painted area's width and height.
 * - The image is the block w × h (::BGIMAGE) at `srcDC`'s origin.
 *
 * Every pixel moves by `BitBlt` with `SRCCOPY` from `srcDC` to `destDC`, a
 * plain copy; transfers are not clipped to `destRect` but by the destination
 * surface, so cells may reach past it. The single-image placements first fill
 * `destRect` with `color` (one solid brush, made and deleted in the call),
 * whether or not the image turns out visible; the tiled ones fill nothing,
 * their tiles covering the destination area. No pointer is written, no
 * memory allocated, no platform result tested: a window whose client area
 * cannot be read counts as an empty area. An image or placement area of zero
 * or negative size draws none of the image (the fill is still made).
 * Coordinates are computed exactly in 64 bits; a transfer whose position or
 * size would not fit an `int` is not made, and a tile grid with such a cell
 * draws nothing. A tiled placement makes every cell of its written loops, in
 * their order, cells outside the destination included (they show on a
 * device context whose origin was moved, in a bitmap larger than the
 * rectangle, in a metafile), while each direction has at most 64 cells lying
 * wholly outside the destination (ending at or before its origin, or
 * beginning at or past its far edge: `destRect`'s, or the canvas's R and B).
 * A direction with more, which only a far offset gives, is cut to the cells
 * that can show and the nearest one on each side: those meeting `destDC`'s
 * clip box (`GetClipBox`) where `destDC` is no metafile (`GetObjectType`)
 * and maps logical units to pixels by a translation alone (`GetGraphicsMode`
 * is `GM_COMPATIBLE`, `GetMapMode` is `MM_TEXT`), and otherwise, or when
 * the box cannot be had, those within the platform's coordinate range of
 * ±2^27; these four queries are made only then. No pixel differs from the
 * written loops'. Base instruction set. Cost: at most one fill, then one
 * transfer per cell made; the tile loops start from the anchored copy moved
 * by whole cells toward the painted area, and the cells of a cut direction
 * are found by division, whatever the offset.
 *
 * In the diagrams the placement area is outlined in black (AREA), the
 * painted part in blue (VIEW), the destination rectangle in green (DEST)
 * mapped to area coordinates, and each transfer in red, numbered in the order
 * the call makes it; the faint picture around the painted part is what a
 * paint of the whole area would show.
 * @{
 */

/**
 * \brief Single image at the left-top corner, over `color`.
 *
 * Fills `destRect` with `color`; then, unless viewRect.left ≥ w or
 * viewRect.top ≥ h, one transfer to (0, 0) of (w − viewRect.left) ×
 * (h − viewRect.top) from (viewRect.left, viewRect.top). Takes no window.
 *
 * \image html PaintBGLeftTop.png "PaintBGLeftTop"
 *
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area, in area
 *        coordinates; read only. Its left and top give the view offset.
 * \param destRect The part of `destDC` to fill, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGLeftTop(HDC destDC, HDC srcDC, RECT* viewRect, RECT* destRect,
                                       BGIMAGE* image, unsigned long color);
/**
 * \brief Single image at the centre of the placement area, over `color`.
 *
 * Fills `destRect`; with cx = (aw − w) / 2 and cy = (ah − h) / 2, stops if
 * viewRect.right < cx, viewRect.left > cx + w, viewRect.bottom < cy or
 * viewRect.top > cy + h (an image that only touches the painted area still
 * counts, and its transfer lands just outside). Otherwise one transfer of the
 * centred image to (cx − viewRect.left, cy − viewRect.top); in a direction in
 * which the image is larger than the area, only the band that covers the
 * area is drawn: aw (or ah) pixels from image column −cx (row −cy) at
 * −viewRect.left (−viewRect.top). No narrow-window test: `paintWnd`'s size
 * plays no part when `areaWnd` is given.
 *
 * \image html PaintBGCenter.png "PaintBGCenter"
 *
 * \param paintWnd The window being painted; its client area is the placement
 *        area when `areaWnd` is null.
 * \param areaWnd Null, or the window whose client area is the placement area.
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area; read only.
 * \param destRect The part of `destDC` to fill, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGCenter(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                      RECT* viewRect, RECT* destRect, BGIMAGE* image,
                                      unsigned long color);
/**
 * \brief Single image at the left-bottom corner, over `color`.
 *
 * Fills `destRect`. With `areaWnd`, the narrow-window test: if aw − pw > w
 * (pw: `paintWnd`'s client width) nothing more is drawn. Stops if
 * viewRect.left ≥ w or viewRect.bottom < ah − h; otherwise one transfer to
 * (0, ah − viewRect.top − h) of (w − viewRect.left) × h from
 * (viewRect.left, 0).
 *
 * \image html PaintBGLeftBottom.png "PaintBGLeftBottom"
 *
 * \param paintWnd The window being painted; its client area is the placement
 *        area when `areaWnd` is null.
 * \param areaWnd Null, or the window whose client area is the placement area
 *        (then the narrow-window test applies).
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area; read only.
 * \param destRect The part of `destDC` to fill, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGLeftBottom(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                          RECT* viewRect, RECT* destRect, BGIMAGE* image,
                                          unsigned long color);
/**
 * \brief Single image at the right-top corner, over `color`.
 *
 * Fills `destRect`; the narrow-window test as in PaintBGLeftBottom(). Stops
 * if viewRect.right < aw − w or viewRect.top ≥ h; otherwise one transfer to
 * (aw − viewRect.left − w, 0) of w × (h − viewRect.top) from
 * (0, viewRect.top).
 *
 * \image html PaintBGRightTop.png "PaintBGRightTop"
 *
 * \param paintWnd The window being painted; its client area is the placement
 *        area when `areaWnd` is null.
 * \param areaWnd Null, or the window whose client area is the placement area
 *        (then the narrow-window test applies).
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area; read only.
 * \param destRect The part of `destDC` to fill, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGRightTop(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                        RECT* viewRect, RECT* destRect, BGIMAGE* image,
                                        unsigned long color);
/**
 * \brief Single image at the right-bottom corner, over `color`.
 *
 * Fills `destRect`; the narrow-window test as in PaintBGLeftBottom(). Stops
 * if viewRect.right < aw − w or viewRect.bottom < ah − h; otherwise one
 * transfer of the whole image, w × h from (0, 0), to
 * (aw − viewRect.left − w, ah − viewRect.top − h).
 *
 * \image html PaintBGRightBottom.png "PaintBGRightBottom"
 *
 * \param paintWnd The window being painted; its client area is the placement
 *        area when `areaWnd` is null.
 * \param areaWnd Null, or the window whose client area is the placement area
 *        (then the narrow-window test applies).
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area; read only.
 * \param destRect The part of `destDC` to fill, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGRightBottom(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                           RECT* viewRect, RECT* destRect, BGIMAGE* image,
                                           unsigned long color);
/**
 * \brief Tiles the painted area from the left-top corner; no colour, no fill.
 *
 * With rx = viewRect.left mod w and ry = viewRect.top mod h, the first row
 * begins at destination row 0 with h − ry rows from image row ry and every
 * later one is h rows from row 0, while the row's top < destRect's height;
 * within each row likewise the columns, the first w − rx wide from image
 * column rx. Transfers go row by row from the top, each row left to right.
 * Takes no window.
 *
 * \image html PaintBGLTTile.png "PaintBGLTTile"
 *
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area; read only. Only
 *        its left and top are used.
 * \param destRect The part of `destDC` to cover, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 */
KVRN_API void KVRN_CALL PaintBGLTTile(HDC destDC, HDC srcDC, RECT* viewRect, RECT* destRect,
                                      BGIMAGE* image);
/**
 * \brief Tiles the painted area with a grid through the centred copy; no
 * colour, no fill.
 *
 * The grid passes through the centred copy at ((aw − w) / 2, (ah − h) / 2);
 * its first row and column are stepped back by whole cells only while they
 * begin after the destination's origin, then rows are made while their top
 * < destRect's height, columns while their left < its width, rows from the
 * top and each left to right. Every transfer has the same size and source: w
 * × h from (0, 0), except that in a direction in which the image is larger
 * than the placement area the cell is the band of the centred image that
 * covers the area (aw or ah long, from −cx or −cy).
 *
 * \image html PaintBGCTile.png "PaintBGCTile"
 *
 * \param paintWnd The window being painted; its client area is the placement
 *        area when `areaWnd` is null.
 * \param areaWnd Null, or the window whose client area is the placement area.
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area; read only. Only
 *        its left and top are used.
 * \param destRect The part of `destDC` to cover, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 */
KVRN_API void KVRN_CALL PaintBGCTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                     RECT* viewRect, RECT* destRect, BGIMAGE* image);
/**
 * \brief Tiles the painted area from the left-bottom corner; no colour, no
 * fill.
 *
 * Rows are placed by position from the bottom copy at ah − viewRect.top − h,
 * stepped up to at most destRect.bottom and made upward until the first one
 * whose top is above destRect.top; columns by phase as in PaintBGLTTile().
 * Transfers go row by row from the bottom, each left to right. Only ah of the
 * placement area is used.
 *
 * \image html PaintBGLBTile.png "PaintBGLBTile"
 *
 * \param paintWnd The window being painted; its client area is the placement
 *        area when `areaWnd` is null.
 * \param areaWnd Null, or the window whose client area is the placement area.
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area; read only. Only
 *        its left and top are used.
 * \param destRect The part of `destDC` to cover, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 */
KVRN_API void KVRN_CALL PaintBGLBTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                      RECT* viewRect, RECT* destRect, BGIMAGE* image);
/**
 * \brief Tiles the painted area from the right-top corner; no colour, no fill.
 *
 * Columns are placed by position from the right copy at aw − viewRect.left −
 * w, stepped left to at most destRect.right and made leftward until the first
 * one whose left edge is left of destRect.left; rows by phase as in
 * PaintBGLTTile(), made while the row's top ≤ destRect.bottom (a row that
 * begins exactly on it is still made). Transfers go row by row from the top,
 * each right to left. Only aw of the placement area is used.
 *
 * \image html PaintBGRTTile.png "PaintBGRTTile"
 *
 * \param paintWnd The window being painted; its client area is the placement
 *        area when `areaWnd` is null.
 * \param areaWnd Null, or the window whose client area is the placement area.
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area; read only. Only
 *        its left and top are used.
 * \param destRect The part of `destDC` to cover, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 */
KVRN_API void KVRN_CALL PaintBGRTTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                      RECT* viewRect, RECT* destRect, BGIMAGE* image);
/**
 * \brief Tiles the painted area from the right-bottom corner; no colour, no
 * fill.
 *
 * Rows as in PaintBGLBTile() and columns as in PaintBGRTTile(), all full
 * tiles w × h from (0, 0). Transfers go row by row from the bottom, each
 * right to left.
 *
 * \image html PaintBGRBTile.png "PaintBGRBTile"
 *
 * \param paintWnd The window being painted; its client area is the placement
 *        area when `areaWnd` is null.
 * \param areaWnd Null, or the window whose client area is the placement area.
 * \param destDC The destination; the painted area's top-left is its origin.
 * \param srcDC Holds the image at its origin; only read.
 * \param viewRect The painted part of the placement area; read only. Only
 *        its left and top are used.
 * \param destRect The part of `destDC` to cover, beginning at (0, 0); read
 *        only.
 * \param image The image's size; read only.
 */
KVRN_API void KVRN_CALL PaintBGRBTile(HWND paintWnd, HWND areaWnd, HDC destDC, HDC srcDC,
                                      RECT* viewRect, RECT* destRect, BGIMAGE* image);

/** @} */

/**
 * \defgroup bg_canvas Background placements on a shared canvas
 * \brief One background laid across several windows on a canvas, and the
 * cut-out of one window's part of it.
 *
 * The ten canvas placements (names ending in `_NoEveryWindow`) lay the
 * image on `destDC` in its own coordinates from (0, 0), with no window and no
 * view offset. With `canvasRect` = {L, T, R, B} on entry the canvas spans
 * columns 0 to R and rows 0 to B, and top-anchored images and rows start at
 * row T; room is left at the right and bottom for a vertical scroll bar of
 * vs = `GetSystemMetrics(SM_CXVSCROLL)` and a horizontal one of
 * hs = `GetSystemMetrics(SM_CYHSCROLL)` pixels, queried on every call by the
 * members that need them. Anchors of a w × h image: left x = 0, right x =
 * R − w − vs, top y = T, bottom y = B − h − T − hs, centre x = (R − vs) / 2 −
 * w / 2 and y = (B − L − T − hs) / 2 − h / 2 + T.
 *
 * **Every canvas placement writes 0 into canvasRect->top**, and the two
 * centred ones also into canvasRect->left; no other field is written. The
 * single-image members fill the rectangle as it then stands with `color` and
 * make one transfer of the whole image, w × h from (0, 0), wherever it lands
 * (no visibility test); the tiled members fill nothing and make one full-tile
 * transfer per cell, rows as the outer loop. No platform result is tested.
 * An image of zero or negative size draws nothing of the image. Base
 * instruction set. Cost: at most one fill and one transfer, or one transfer
 * per cell from the start to the canvas's far edge.
 *
 * In the diagrams the canvas is outlined in black (CANVAS), `canvasRect` on
 * entry in blue (RECT), the scroll-bar room hatched grey (VS, HS), and each
 * transfer in red, numbered in order.
 * @{
 */

/**
 * \brief Single image at the canvas's left-top, at (0, T), over `color`.
 *
 * Sets canvasRect->top to 0, fills {L, 0, R, B} with `color`, then one
 * transfer to (0, T). No metric is queried.
 *
 * \image html PaintBGLeftTop_NoEveryWindow.png "PaintBGLeftTop_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top is set
 *        to 0.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGLeftTop_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                     BGIMAGE* image, unsigned long color);
/**
 * \brief Single image at the canvas's left-bottom, at (0, B − h − T − hs),
 * over `color`.
 *
 * Sets canvasRect->top to 0, fills {L, 0, R, B}, queries hs, then one
 * transfer.
 *
 * \image html PaintBGLeftBottom_NoEveryWindow.png "PaintBGLeftBottom_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top is set
 *        to 0.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGLeftBottom_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                        BGIMAGE* image, unsigned long color);
/**
 * \brief Single image at the canvas's right-top, at (R − w − vs, T), over
 * `color`.
 *
 * Sets canvasRect->top to 0, fills {L, 0, R, B}, queries vs, then one
 * transfer.
 *
 * \image html PaintBGRightTop_NoEveryWindow.png "PaintBGRightTop_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top is set
 *        to 0.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGRightTop_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                      BGIMAGE* image, unsigned long color);
/**
 * \brief Single image at the canvas's right-bottom, at (R − w − vs,
 * B − h − T − hs), over `color`.
 *
 * Sets canvasRect->top to 0, fills {L, 0, R, B}, queries vs then hs, then one
 * transfer.
 *
 * \image html PaintBGRightBottom_NoEveryWindow.png "PaintBGRightBottom_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top is set
 *        to 0.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGRightBottom_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                         BGIMAGE* image, unsigned long color);
/**
 * \brief Single image at the canvas's centre, over `color`.
 *
 * Sets canvasRect->top and ->left to 0, fills {0, 0, R, B}, queries vs then
 * hs, then one transfer to ((R − vs) / 2 − w / 2,
 * (B − L − T − hs) / 2 − h / 2 + T), with L and T as read on entry.
 *
 * \image html PaintBGCenter_NoEveryWindow.png "PaintBGCenter_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top and left
 *        are set to 0.
 * \param image The image's size; read only.
 * \param color Background colour, 0x00BBGGRR.
 */
KVRN_API void KVRN_CALL PaintBGCenter_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                    BGIMAGE* image, unsigned long color);
/**
 * \brief Tiles the canvas from (0, T); `color` is not used.
 *
 * Sets canvasRect->top to 0. Rows at y = T, T + h, … while y < B; columns at
 * x = 0, w, 2w, … while x < R − L.
 *
 * \image html PaintBGLTTile_NoEveryWindow.png "PaintBGLTTile_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top is set
 *        to 0.
 * \param image The image's size; read only.
 * \param color Accepted and not used.
 */
KVRN_API void KVRN_CALL PaintBGLTTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                    BGIMAGE* image, unsigned long color);
/**
 * \brief Tiles the canvas from its left-bottom copy; `color` is not used.
 *
 * Sets canvasRect->top to 0 and queries hs. Rows at y = B − h − T − hs, then
 * upward by h while y + h ≥ 0; columns at x = 0, w, … while x < R.
 *
 * \image html PaintBGLBTile_NoEveryWindow.png "PaintBGLBTile_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top is set
 *        to 0.
 * \param image The image's size; read only.
 * \param color Accepted and not used.
 */
KVRN_API void KVRN_CALL PaintBGLBTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                    BGIMAGE* image, unsigned long color);
/**
 * \brief Tiles the canvas from its right-top copy; `color` is not used.
 *
 * Sets canvasRect->top to 0 and queries vs. Rows at y = T, T + h, … while
 * y < B; columns at x = R − w − vs, then leftward by w while x + w > 0.
 *
 * \image html PaintBGRTTile_NoEveryWindow.png "PaintBGRTTile_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top is set
 *        to 0.
 * \param image The image's size; read only.
 * \param color Accepted and not used.
 */
KVRN_API void KVRN_CALL PaintBGRTTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                    BGIMAGE* image, unsigned long color);
/**
 * \brief Tiles the canvas from its right-bottom copy; `color` is not used.
 *
 * Sets canvasRect->top to 0 and queries vs then hs. Rows as in
 * PaintBGLBTile_NoEveryWindow(), columns as in PaintBGRTTile_NoEveryWindow().
 *
 * \image html PaintBGRBTile_NoEveryWindow.png "PaintBGRBTile_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top is set
 *        to 0.
 * \param image The image's size; read only.
 * \param color Accepted and not used.
 */
KVRN_API void KVRN_CALL PaintBGRBTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                    BGIMAGE* image, unsigned long color);
/**
 * \brief Tiles the canvas with a grid through its centred copy; `color` is
 * not used.
 *
 * Sets canvasRect->top and ->left to 0 and queries vs then hs. The centre
 * anchor's y is stepped back by h while it is greater than 0, then rows are
 * made while y < B; its x likewise by w, columns while x < R. So the first
 * row and column begin at or before the canvas's origin.
 *
 * \image html PaintBGCTile_NoEveryWindow.png "PaintBGCTile_NoEveryWindow"
 *
 * \param destDC The canvas.
 * \param srcDC Holds the image at its origin; only read.
 * \param canvasRect {L, T, R, B} as described for the group; its top and left
 *        are set to 0.
 * \param image The image's size; read only.
 * \param color Accepted and not used.
 */
KVRN_API void KVRN_CALL PaintBGCTile_NoEveryWindow(HDC destDC, HDC srcDC, RECT* canvasRect,
                                                   BGIMAGE* image, unsigned long color);
/**
 * \brief Copies the part of a canvas that lies under `partWnd` into `destDC`
 * at its origin.
 *
 * Reads `partWnd`'s window rectangle S in screen coordinates
 * (`GetWindowRect`), forms p1 = (S.left + edgeRect.left, S.top +
 * edgeRect.top) and p2 = (S.right + edgeRect.right, S.bottom +
 * edgeRect.bottom), converts both to `canvasWnd`'s client coordinates
 * (`ScreenToClient`), and makes one transfer to (0, 0) of (p2.x − p1.x) ×
 * (p2.y − p1.y) from p1 in `srcDC`. The platform's results are used as they
 * come, untested (a window rectangle that cannot be read counts as
 * {0, 0, 0, 0}); corners whose sums would not fit an `int` make no transfer.
 * No fill, no memory. Base instruction set. Cost: one window
 * query, two conversions, one transfer.
 *
 * \image html PaintBGNoEveryWindow.png "PaintBGNoEveryWindow"
 *
 * \param canvasWnd The window in whose client coordinates the canvas in
 *        `srcDC` is addressed.
 * \param partWnd The window whose part of the canvas is wanted.
 * \param destDC The destination; it receives the part at its origin.
 * \param srcDC The canvas; only read.
 * \param edgeRect Amounts added to the four edges of `partWnd`'s window
 *        rectangle, {0, 0, 0, 0} for the whole of it, positive left and top
 *        with negative right and bottom for an inner part; read only.
 * \param destRect Not read.
 * \param image Not read.
 */
KVRN_API void KVRN_CALL PaintBGNoEveryWindow(HWND canvasWnd, HWND partWnd, HDC destDC, HDC srcDC,
                                             RECT* edgeRect, RECT* destRect, BGIMAGE* image);

/** @} */

/** \cond INTERNAL */
#if defined(_WIN32) && defined(NO_STRICT)
/* A host built with NO_STRICT has void* handles, which do not convert to the
 * tagged pointers of the decorated names: these overloads take them and call
 * the exports. */
#define KVRN_HANDLE_OVERLOAD(result, name, parameters, arguments) \
  inline result name parameters { return name arguments; }
KVRN_HANDLE_OVERLOAD(void, BokashiBitmap2, (void* dc, int width, int height, float selfWeight),
                     (static_cast<HDC>(dc), width, height, selfWeight))
#define KVRN_STRETCH_OVERLOAD(name)                                                      \
  KVRN_HANDLE_OVERLOAD(int, name,                                                        \
                       (void* destDC, int destWidth, int destHeight, void* srcDC,        \
                        int srcWidth, int srcHeight),                                    \
                       (static_cast<HDC>(destDC), destWidth, destHeight,                 \
                        static_cast<HDC>(srcDC), srcWidth, srcHeight))
KVRN_STRETCH_OVERLOAD(OrgStretchBlt)
KVRN_STRETCH_OVERLOAD(OrgStretchBlt2)
/* The window placements, without and with a colour. */
#define KVRN_WINDOW_OVERLOAD(name)                                                        \
  KVRN_HANDLE_OVERLOAD(void, name,                                                        \
                       (void* paintWnd, void* areaWnd, void* destDC, void* srcDC,         \
                        RECT* viewRect, RECT* destRect, BGIMAGE* image),                  \
                       (static_cast<HWND>(paintWnd), static_cast<HWND>(areaWnd),          \
                        static_cast<HDC>(destDC), static_cast<HDC>(srcDC), viewRect,      \
                        destRect, image))
#define KVRN_WINDOW_COLOR_OVERLOAD(name)                                                  \
  KVRN_HANDLE_OVERLOAD(void, name,                                                        \
                       (void* paintWnd, void* areaWnd, void* destDC, void* srcDC,         \
                        RECT* viewRect, RECT* destRect, BGIMAGE* image,                   \
                        unsigned long color),                                             \
                       (static_cast<HWND>(paintWnd), static_cast<HWND>(areaWnd),          \
                        static_cast<HDC>(destDC), static_cast<HDC>(srcDC), viewRect,      \
                        destRect, image, color))
KVRN_WINDOW_OVERLOAD(PaintBGCTile)
KVRN_WINDOW_OVERLOAD(PaintBGLBTile)
KVRN_WINDOW_OVERLOAD(PaintBGRTTile)
KVRN_WINDOW_OVERLOAD(PaintBGRBTile)
KVRN_WINDOW_OVERLOAD(PaintBGNoEveryWindow)
KVRN_WINDOW_COLOR_OVERLOAD(PaintBGCenter)
KVRN_WINDOW_COLOR_OVERLOAD(PaintBGLeftBottom)
KVRN_WINDOW_COLOR_OVERLOAD(PaintBGRightTop)
KVRN_WINDOW_COLOR_OVERLOAD(PaintBGRightBottom)
/* The placements on a device context alone. */
KVRN_HANDLE_OVERLOAD(void, PaintBGLTTile,
                     (void* destDC, void* srcDC, RECT* viewRect, RECT* destRect, BGIMAGE* image),
                     (static_cast<HDC>(destDC), static_cast<HDC>(srcDC), viewRect, destRect,
                      image))
KVRN_HANDLE_OVERLOAD(void, PaintBGLeftTop,
                     (void* destDC, void* srcDC, RECT* viewRect, RECT* destRect, BGIMAGE* image,
                      unsigned long color),
                     (static_cast<HDC>(destDC), static_cast<HDC>(srcDC), viewRect, destRect,
                      image, color))
#define KVRN_CANVAS_OVERLOAD(name)                                                        \
  KVRN_HANDLE_OVERLOAD(void, name,                                                        \
                       (void* destDC, void* srcDC, RECT* canvasRect, BGIMAGE* image,      \
                        unsigned long color),                                             \
                       (static_cast<HDC>(destDC), static_cast<HDC>(srcDC), canvasRect,    \
                        image, color))
KVRN_CANVAS_OVERLOAD(PaintBGLeftTop_NoEveryWindow)
KVRN_CANVAS_OVERLOAD(PaintBGLeftBottom_NoEveryWindow)
KVRN_CANVAS_OVERLOAD(PaintBGRightTop_NoEveryWindow)
KVRN_CANVAS_OVERLOAD(PaintBGRightBottom_NoEveryWindow)
KVRN_CANVAS_OVERLOAD(PaintBGCenter_NoEveryWindow)
KVRN_CANVAS_OVERLOAD(PaintBGLTTile_NoEveryWindow)
KVRN_CANVAS_OVERLOAD(PaintBGLBTile_NoEveryWindow)
KVRN_CANVAS_OVERLOAD(PaintBGRTTile_NoEveryWindow)
KVRN_CANVAS_OVERLOAD(PaintBGRBTile_NoEveryWindow)
KVRN_CANVAS_OVERLOAD(PaintBGCTile_NoEveryWindow)
#undef KVRN_CANVAS_OVERLOAD
#undef KVRN_WINDOW_COLOR_OVERLOAD
#undef KVRN_WINDOW_OVERLOAD
#undef KVRN_STRETCH_OVERLOAD
#undef KVRN_HANDLE_OVERLOAD
#endif

#pragma pop_macro("HDC")
#pragma pop_macro("HWND")
#pragma pop_macro("RECT")
/** \endcond */
#endif /* __cplusplus: the exports */

#if defined(__cplusplus)
}  /* extern "C++" */
#endif

#endif /* KVRNIMAGE_FRAME_KVRNIMAGE_H */
