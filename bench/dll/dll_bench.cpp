// SPDX-License-Identifier: MIT
// Times every drawing export of the library as a host calls it, beside
// references measured in the same run, and prints only ratios.
//
// No benchmark library can be built for the 32-bit Windows target here, so
// this program does its own timing. Each subject is called once to warm up
// and to find how many calls make a sample of at least `sample_time`; then,
// in every round, each subject of a group takes one sample in turn, so that a
// slow phase of the (shared) machine hits all of them alike. A subject's time
// is the median of its samples.
//
// On Windows the program loads KVRNimage.dll (beside it, or the path given as
// its argument) and finds each export by its decorated name, as hosts do.
// Elsewhere it calls the shared library it is linked with, so the x86-64
// build's ratios come from the same program and the same references.
//
// References of each group: memcpy of the same bytes, a read-modify-write
// pass over them, a chain of one dependent multiply per pixel (the yardstick
// that the 32-bit and the x86-64 builds share: compare their ratios to it),
// and the platform's own operation a host would call
// instead: AlphaBlend with a constant alpha (fills and fades; Windows only),
// StretchBlt in HALFTONE mode (stretches), BitBlt of the whole area
// (placements), and for the blurs the scan-line transfers that the
// device-context blur makes.
//
//   dll_bench [path of KVRNimage.dll] [--rounds N] [--only GROUP] [--size WxH]...
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "KVRNimage/frame/KVRNimage.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int level = 30;
constexpr unsigned long color = 0x336699;
constexpr unsigned long other_color = 0x102030;
constexpr double sample_time = 0.004;  // seconds

// ---- The exports --------------------------------------------------------------

#if defined(_WIN32)
HMODULE library = nullptr;

// The names below are the 32-bit DLL's; the 64-bit DLL's qualify every
// pointer as 64 bits wide, PA becoming PEA.
std::string decorated_name(const char* name) {
  std::string result;
  for (const char* c = name; *c; ++c) {
    result += *c;
    if (sizeof(void*) == 8 && c[0] == 'P' && c[1] == 'A' && (c[2] == 'T' || c[2] == 'U'))
      result += 'E';
  }
  return result;
}

template <class Fn>
Fn find_export(const char* decorated_32) {
  const std::string decorated = decorated_name(decorated_32);
  FARPROC address = GetProcAddress(library, decorated.c_str());
  if (!address) {
    std::fprintf(stderr, "export %s not found\n", decorated.c_str());
    std::exit(1);
  }
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}
#define KVRN_EXPORT(name, decorated) find_export<decltype(&name)>(decorated)
#else
#define KVRN_EXPORT(name, decorated) (&name)
#endif
// An export with its name, for the lists of placements.
#define KVRN_NAMED_EXPORT(name, decorated) \
  { #name, KVRN_EXPORT(name, decorated) }

struct Exports {
  decltype(&DrawSemiTrans_subNormal) fill_plain = KVRN_EXPORT(
      DrawSemiTrans_subNormal, "?DrawSemiTrans_subNormal@@YAXPATPXDATA@@HHHHHK@Z");
  decltype(&DrawSemiTrans_subMMX) fill_mmx =
      KVRN_EXPORT(DrawSemiTrans_subMMX, "?DrawSemiTrans_subMMX@@YAXPATPXDATA@@HHHHHK@Z");
  decltype(&DrawSemiTransMJump_subNormal) masked_plain =
      KVRN_EXPORT(DrawSemiTransMJump_subNormal,
                  "?DrawSemiTransMJump_subNormal@@YAXPATPXDATA@@0HHHHHHHKKH@Z");
  decltype(&DrawSemiTransMJump_subMMX) masked_mmx = KVRN_EXPORT(
      DrawSemiTransMJump_subMMX, "?DrawSemiTransMJump_subMMX@@YAXPATPXDATA@@0HHHHHHHKKH@Z");
  decltype(&FeedInNormal) feed_in_plain =
      KVRN_EXPORT(FeedInNormal, "?FeedInNormal@@YAXPATPXDATA@@0HHK@Z");
  decltype(&FeedInMMX) feed_in_mmx = KVRN_EXPORT(FeedInMMX, "?FeedInMMX@@YAXPATPXDATA@@0HHK@Z");
  decltype(&FeedOutNormal) feed_out_plain =
      KVRN_EXPORT(FeedOutNormal, "?FeedOutNormal@@YAXPATPXDATA@@HHK@Z");
  decltype(&FeedOutMMX) feed_out_mmx =
      KVRN_EXPORT(FeedOutMMX, "?FeedOutMMX@@YAXPATPXDATA@@HHK@Z");
  decltype(&BokashiBitmap) blur = KVRN_EXPORT(BokashiBitmap, "?BokashiBitmap@@YAXPATPXDATA@@HHM@Z");
  decltype(&BokashiBitmap2) blur_dc =
      KVRN_EXPORT(BokashiBitmap2, "?BokashiBitmap2@@YAXPAUHDC__@@HHM@Z");
  decltype(&OrgStretchBlt) stretch =
      KVRN_EXPORT(OrgStretchBlt, "?OrgStretchBlt@@YAHPAUHDC__@@HH0HH@Z");
  decltype(&OrgStretchBlt2) stretch2 =
      KVRN_EXPORT(OrgStretchBlt2, "?OrgStretchBlt2@@YAHPAUHDC__@@HH0HH@Z");
};

// The placements by the shape of their parameters.
using WindowTile = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*);
using WindowSingle = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*, unsigned long);
using Canvas = void (*)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);

struct Placements {
  std::vector<std::pair<const char*, WindowTile>> window_tiles{
      KVRN_NAMED_EXPORT(PaintBGCTile,
                        "?PaintBGCTile@@YAXPAUHWND__@@0PAUHDC__@@1PAUtagRECT@@2PAUBGIMAGE@@@Z"),
      KVRN_NAMED_EXPORT(PaintBGLBTile,
                        "?PaintBGLBTile@@YAXPAUHWND__@@0PAUHDC__@@1PAUtagRECT@@2PAUBGIMAGE@@@Z"),
      KVRN_NAMED_EXPORT(PaintBGRBTile,
                        "?PaintBGRBTile@@YAXPAUHWND__@@0PAUHDC__@@1PAUtagRECT@@2PAUBGIMAGE@@@Z"),
      KVRN_NAMED_EXPORT(PaintBGRTTile,
                        "?PaintBGRTTile@@YAXPAUHWND__@@0PAUHDC__@@1PAUtagRECT@@2PAUBGIMAGE@@@Z"),
      KVRN_NAMED_EXPORT(PaintBGNoEveryWindow,
                        "?PaintBGNoEveryWindow@@YAXPAUHWND__@@0PAUHDC__@@1PAUtagRECT@@2PAUBGIMAGE@@@Z"),
  };
  decltype(&PaintBGLTTile) left_top_tile =
      KVRN_EXPORT(PaintBGLTTile, "?PaintBGLTTile@@YAXPAUHDC__@@0PAUtagRECT@@1PAUBGIMAGE@@@Z");
  std::vector<std::pair<const char*, WindowSingle>> window_singles{
      KVRN_NAMED_EXPORT(PaintBGCenter,
                        "?PaintBGCenter@@YAXPAUHWND__@@0PAUHDC__@@1PAUtagRECT@@2PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGLeftBottom,
                        "?PaintBGLeftBottom@@YAXPAUHWND__@@0PAUHDC__@@1PAUtagRECT@@2PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGRightBottom,
                        "?PaintBGRightBottom@@YAXPAUHWND__@@0PAUHDC__@@1PAUtagRECT@@2PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGRightTop,
                        "?PaintBGRightTop@@YAXPAUHWND__@@0PAUHDC__@@1PAUtagRECT@@2PAUBGIMAGE@@K@Z"),
  };
  decltype(&PaintBGLeftTop) left_top = KVRN_EXPORT(
      PaintBGLeftTop, "?PaintBGLeftTop@@YAXPAUHDC__@@0PAUtagRECT@@1PAUBGIMAGE@@K@Z");
  std::vector<std::pair<const char*, Canvas>> canvases{
      KVRN_NAMED_EXPORT(PaintBGCTile_NoEveryWindow,
                        "?PaintBGCTile_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGCenter_NoEveryWindow,
                        "?PaintBGCenter_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGLBTile_NoEveryWindow,
                        "?PaintBGLBTile_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGLTTile_NoEveryWindow,
                        "?PaintBGLTTile_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGLeftBottom_NoEveryWindow,
                        "?PaintBGLeftBottom_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGLeftTop_NoEveryWindow,
                        "?PaintBGLeftTop_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGRBTile_NoEveryWindow,
                        "?PaintBGRBTile_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGRTTile_NoEveryWindow,
                        "?PaintBGRTTile_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGRightBottom_NoEveryWindow,
                        "?PaintBGRightBottom_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
      KVRN_NAMED_EXPORT(PaintBGRightTop_NoEveryWindow,
                        "?PaintBGRightTop_NoEveryWindow@@YAXPAUHDC__@@0PAUtagRECT@@PAUBGIMAGE@@K@Z"),
  };
};

// ---- Surfaces -----------------------------------------------------------------

struct Size {
  int width, height;
  std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
  size_t pixels() const { return size_t(width) * size_t(height); }
  size_t bytes() const { return pixels() * sizeof(PXDATA); }
};

// The header of a 32-bit bottom-up picture, for its section and for the
// scan-line transfers the device-context blur makes of it.
BITMAPINFO bottom_up_header(Size size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = size.width;
  info.bmiHeader.biHeight = size.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A 32-bit bottom-up DIB section selected into a memory DC, filled with a
// fixed pseudo-random picture.
class Surface {
 public:
  explicit Surface(Size size) : size_(size), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info = bottom_up_header(size);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_ || !bits) {
      std::fprintf(stderr, "no %s section\n", size.name().c_str());
      std::exit(1);
    }
    previous_ = SelectObject(dc_, bitmap_);
    pixels_ = static_cast<PXDATA*>(bits);
    uint32_t state = 12345;
    for (size_t i = 0; i < size.pixels(); ++i) {
      state = state * 1664525u + 1013904223u;
      pixels_[i].value = state;
    }
  }
  ~Surface() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  PXDATA* pixels() const { return pixels_; }
  Size size() const { return size_; }

 private:
  Size size_;
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  PXDATA* pixels_ = nullptr;
};

// Marked in squares of 16 pixels, alternating like a chessboard.
std::vector<PXDATA> chessboard_mask(Size size) {
  std::vector<PXDATA> mask(size.pixels());
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      mask[size_t(y) * size.width + x].value = ((x / 16 + y / 16) & 1) ? 0x00FF0000u : 0;
  return mask;
}

// Each pixel marked or not by a fixed pseudo-random draw, half of them
// marked: the hard case of a mask, whose marks no branch can predict.
std::vector<PXDATA> random_mask(Size size) {
  std::vector<PXDATA> mask(size.pixels());
  uint32_t state = 2463534242u;
  for (PXDATA& m : mask) {
    state = state * 1664525u + 1013904223u;
    m.value = (state >> 31) ? 0x00FF0000u : 0;
  }
  return mask;
}

// ---- Timing -------------------------------------------------------------------

struct Subject {
  std::string name;
  bool reference;
  std::function<void()> call;
  int calls_per_sample = 1;
  std::vector<double> samples;
  double median() const {
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

double seconds_for(const std::function<void()>& call, int calls) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < calls; ++i) call();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One group at one size: its subjects are timed together, round by round.
class Group {
 public:
  Group(std::string name, Size size) : name_(std::move(name)), size_(size) {}

  void reference(const std::string& name, std::function<void()> call) {
    subjects_.push_back({name, true, std::move(call), 1, {}});
  }
  void subject(const std::string& name, std::function<void()> call) {
    subjects_.push_back({name, false, std::move(call), 1, {}});
  }
  // Also print the time of `a` over the time of `b` (a target's pair).
  void compare(const std::string& a, const std::string& b) { pairs_.emplace_back(a, b); }

  // The floors for `bytes` bytes: memcpy, and every 32-bit word read, changed and written back.
  void floors(size_t bytes) {
    auto from = std::make_shared<std::vector<unsigned char>>(bytes, 1);
    auto to = std::make_shared<std::vector<unsigned char>>(bytes);
    reference("floor:memcpy", [from, to] {
      std::memcpy(to->data(), from->data(), from->size());
      asm volatile("" ::"r"(to->data()) : "memory");
    });
    multiply_chain(bytes / 4);
    auto words = std::make_shared<std::vector<uint32_t>>(bytes / 4, 1);
    reference("floor:read-modify-write", [words] {
      for (uint32_t& word : *words) word ^= 0x00FFFFFFu;
      asm volatile("" ::"r"(words->data()) : "memory");
    });
  }

  // A chain of `steps` dependent 32-bit multiply-adds: bound by the
  // multiplier's latency alone, it takes the same time in a 32-bit and a
  // 64-bit build, so ratios to it compare the two builds' times for a call.
  void multiply_chain(size_t steps) {
    reference("floor:multiply-chain", [steps] {
      uint32_t x = 1;
      for (size_t i = 0; i < steps; ++i) {
        x = x * 0x9E3779B1u + 1;
        asm volatile("" : "+r"(x));
      }
    });
  }

  void run(int rounds) {
    for (Subject& s : subjects_) {
      s.call();  // warm-up: caches, lazily committed pages
      const double once = std::max(seconds_for(s.call, 1), 1e-7);
      s.calls_per_sample = std::clamp(int(sample_time / once) + 1, 1, 100000);
    }
    for (int round = 0; round < rounds; ++round)
      for (Subject& s : subjects_)
        s.samples.push_back(seconds_for(s.call, s.calls_per_sample) / s.calls_per_sample);
    print();
  }

 private:
  const Subject* find(const std::string& name) const {
    for (const Subject& s : subjects_)
      if (s.name == name) return &s;
    return nullptr;
  }

  // The lines of the Linux benchmarks' ratio table (bench/support/ratios.cpp):
  // group, size, subject / reference, ratio; then the pairs.
  void print() const {
    for (const Subject& r : subjects_) {
      if (!r.reference) continue;
      for (const Subject& s : subjects_)
        if (!s.reference) line(s.name, r.name, s.median() / r.median());
    }
    for (const auto& [a, b] : pairs_) {
      const Subject *sa = find(a), *sb = find(b);
      if (sa && sb) line(a, b, sa->median() / sb->median());
    }
    std::fflush(stdout);
  }

  void line(const std::string& subject, const std::string& reference, double ratio) const {
    std::printf("  %-12s %-11s %-40s / %-28s %7.2f\n", name_.c_str(), size_.name().c_str(),
                subject.c_str(), reference.c_str(), ratio);
  }

  std::string name_;
  Size size_;
  std::vector<Subject> subjects_;
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// ---- The groups -----------------------------------------------------------------

#if defined(_WIN32)
// The platform's blend of a constant colour at the same share over the area.
void alpha_blend_reference(Group& group, const Surface& dest, const Surface& colour) {
  group.reference("peer:AlphaBlend", [&dest, &colour] {
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, BYTE(255 * (100 - level) / 100), 0};
    const Size s = dest.size();
    AlphaBlend(dest.dc(), 0, 0, s.width, s.height, colour.dc(), 0, 0, s.width, s.height, blend);
  });
}
#endif

void kernel_groups(const Exports& x, Size size, int rounds, const std::string& only) {
  const int w = size.width, h = size.height, n = int(size.pixels());
  Surface dest(size), src(size), colour(size);
  for (size_t i = 0; i < size.pixels(); ++i) colour.pixels()[i].value = 0x00996633u;
  const std::vector<PXDATA> squares = chessboard_mask(size), random = random_mask(size);
  PXDATA* d = dest.pixels();
  PXDATA* s = src.pixels();

  auto platform = [&](Group& group) {
    group.floors(size.bytes());
#if defined(_WIN32)
    alpha_blend_reference(group, dest, colour);
#else
    (void)colour;
#endif
  };

  if (only.empty() || only == "fill") {
    Group fill("fill", size);
    platform(fill);
    fill.subject("DrawSemiTrans_subNormal", [=] { x.fill_plain(d, w, h, w, h, level, color); });
    fill.subject("DrawSemiTrans_subMMX", [=] { x.fill_mmx(d, w, h, w, h, level, color); });
    fill.compare("DrawSemiTrans_subNormal", "DrawSemiTrans_subMMX");
    fill.run(rounds);
  }

  if (only.empty() || only == "masked-fill") {
    Group masked("masked-fill", size);
    platform(masked);
    masked.subject("DrawSemiTrans_subNormal", [=] { x.fill_plain(d, w, h, w, h, level, color); });
    masked.subject("DrawSemiTrans_subMMX", [=] { x.fill_mmx(d, w, h, w, h, level, color); });
    // The squares' marks change every 16 pixels, the random mask's at every
    // other pixel; both are compared with the unmasked fill, and the random
    // mask with the squares.
    const std::pair<const char*, const std::vector<PXDATA>*> masks[] = {{"", &squares},
                                                                       {":random", &random}};
    for (int fill_unmarked : {1, 0}) {
      for (const auto& [mask_name, mask] : masks) {
        PXDATA* m = const_cast<PXDATA*>(mask->data());
        const std::string suffix = std::string(fill_unmarked ? "" : ":marked-only") + mask_name;
        const std::string plain = "DrawSemiTransMJump_subNormal" + suffix;
        const std::string mmx = "DrawSemiTransMJump_subMMX" + suffix;
        masked.subject(plain, [=] {
          x.masked_plain(d, m, w, h, w, h, w, h, level, color, other_color, fill_unmarked);
        });
        masked.subject(mmx, [=] {
          x.masked_mmx(d, m, w, h, w, h, w, h, level, color, other_color, fill_unmarked);
        });
        masked.compare(plain, mmx);
        masked.compare(plain, "DrawSemiTrans_subNormal");
        masked.compare(mmx, "DrawSemiTrans_subMMX");
        if (*mask_name) {
          const std::string squares_suffix = fill_unmarked ? "" : ":marked-only";
          masked.compare(plain, "DrawSemiTransMJump_subNormal" + squares_suffix);
          masked.compare(mmx, "DrawSemiTransMJump_subMMX" + squares_suffix);
        }
      }
    }
    masked.run(rounds);
  }

  if (only.empty() || only == "fade") {
    Group fade("fade", size);
    platform(fade);
    fade.subject("FeedInNormal", [=] { x.feed_in_plain(d, s, n, level, color); });
    fade.subject("FeedInMMX", [=] { x.feed_in_mmx(d, s, n, level, color); });
    fade.subject("FeedOutNormal", [=] { x.feed_out_plain(d, n, level, color); });
    fade.subject("FeedOutMMX", [=] { x.feed_out_mmx(d, n, level, color); });
    fade.compare("FeedInNormal", "FeedInMMX");
    fade.compare("FeedOutNormal", "FeedOutMMX");
    fade.run(rounds);
  }

  if (only.empty() || only == "blur") {
    Group blur("blur", size);
    blur.floors(size.bytes());
    // 1 / 2.55 is the strength the stretch uses; 0.9 takes the exact path for
    // centre weights that no longer fit 16 bits.
    blur.subject("BokashiBitmap:0.392", [=] { x.blur(d, w, h, 1 / 2.55f); });
    blur.subject("BokashiBitmap:0.9", [=] { x.blur(d, w, h, 0.9f); });
    HDC dc = dest.dc();
    blur.subject("BokashiBitmap2:0.392", [=] { x.blur_dc(dc, w, h, 1 / 2.55f); });
    // The platform's part of the device-context blur: each scan line read and
    // written back, one call each, as the blur transfers them.
    HBITMAP bitmap = dest.bitmap();
    auto line = std::make_shared<std::vector<PXDATA>>(size_t(w));
    blur.reference("peer:scan-line-transfers", [=] {
      BITMAPINFO info = bottom_up_header({w, h});
      for (int i = 0; i < h; ++i) {
        GetDIBits(dc, bitmap, UINT(i), 1, line->data(), &info, DIB_RGB_COLORS);
        SetDIBits(dc, bitmap, UINT(i), 1, line->data(), &info, DIB_RGB_COLORS);
      }
    });
    blur.run(rounds);
  }
}

// Enlargement from a third of the size, and reduction to a third (which the
// first export softens first with the blur and the second leaves to the
// platform's halftone stretch). Floors count the destination's bytes.
void stretch_groups(const Exports& x, Size size, int rounds) {
  const Size third{std::max(size.width / 3, 1), std::max(size.height / 3, 1)};
  for (const bool enlarge : {true, false}) {
    const Size from = enlarge ? third : size, to = enlarge ? size : third;
    auto src = std::make_shared<Surface>(from);
    auto dest = std::make_shared<Surface>(to);
    Group group(enlarge ? "stretch-up" : "stretch-down", size);
    group.floors(to.bytes());
    group.reference("peer:StretchBlt-HALFTONE", [=] {
      SetStretchBltMode(dest->dc(), HALFTONE);
      StretchBlt(dest->dc(), 0, 0, to.width, to.height, src->dc(), 0, 0, from.width, from.height,
                 SRCCOPY);
    });
    // The first export blurs a reduction's source in place: restore it each
    // time, so every call works on the same picture (the copy is timed too,
    // and is one memcpy of the source's bytes).
    auto original = std::make_shared<std::vector<PXDATA>>(src->pixels(),
                                                          src->pixels() + from.pixels());
    group.subject("OrgStretchBlt", [=, &x] {
      if (!enlarge) std::memcpy(src->pixels(), original->data(), from.bytes());
      x.stretch(dest->dc(), to.width, to.height, src->dc(), from.width, from.height);
    });
    group.subject("OrgStretchBlt2", [=, &x] {
      x.stretch2(dest->dc(), to.width, to.height, src->dc(), from.width, from.height);
    });
    group.run(rounds);
  }
}

void placement_group(const Placements& p, Size size, int rounds) {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, size.width, size.height, nullptr,
                                nullptr, nullptr, nullptr);
  RECT client{};
  GetClientRect(window, &client);
  if (client.right != size.width || client.bottom != size.height)
    std::printf("\n(the window's client area is %ldx%ld, not %s)\n", long(client.right),
                long(client.bottom), size.name().c_str());
  auto dest = std::make_shared<Surface>(size);
  // A 64 x 64 tile for the tiled placements, half the area for the single ones.
  auto tile = std::make_shared<Surface>(Size{64, 64});
  const Size half{std::max(size.width / 2, 1), std::max(size.height / 2, 1)};
  auto single = std::make_shared<Surface>(half);
  auto tile_image = std::make_shared<BGIMAGE>(BGIMAGE{64, 64});
  auto single_image = std::make_shared<BGIMAGE>(BGIMAGE{half.width, half.height});
  const RECT area{0, 0, size.width, size.height};

  Group group("placement", size);
  group.floors(size.bytes());
  auto whole = std::make_shared<Surface>(size);
  group.reference("peer:BitBlt", [=] {
    BitBlt(dest->dc(), 0, 0, size.width, size.height, whole->dc(), 0, 0, SRCCOPY);
  });
  auto whole_image = std::make_shared<BGIMAGE>(BGIMAGE{size.width, size.height});
  for (const auto& [name, paint] : p.window_tiles) {
    // The cut-out copy takes the part's window second and a canvas of the
    // whole area; the tiles take no second window, and the tile.
    const bool cut_out = !std::strcmp(name, "PaintBGNoEveryWindow");
    const HWND second = cut_out ? window : nullptr;
    const auto source = cut_out ? whole : tile;
    const auto image = cut_out ? whole_image : tile_image;
    group.subject(name, [=, paint = paint] {
      RECT view = area, rect = area;
      paint(window, second, dest->dc(), source->dc(), &view, &rect, image.get());
    });
  }
  group.subject("PaintBGLTTile", [=, paint = p.left_top_tile] {
    RECT view = area, rect = area;
    paint(dest->dc(), tile->dc(), &view, &rect, tile_image.get());
  });
  for (const auto& [name, paint] : p.window_singles)
    group.subject(name, [=, paint = paint] {
      RECT view = area, rect = area;
      paint(window, nullptr, dest->dc(), single->dc(), &view, &rect, single_image.get(), color);
    });
  group.subject("PaintBGLeftTop", [=, paint = p.left_top] {
    RECT view = area, rect = area;
    paint(dest->dc(), single->dc(), &view, &rect, single_image.get(), color);
  });
  for (const auto& [name, paint] : p.canvases) {
    const bool tiled = std::strstr(name, "Tile") != nullptr;
    group.subject(name, [=, paint = paint] {
      RECT canvas = area;  // the export writes into it
      paint(dest->dc(), (tiled ? tile : single)->dc(), &canvas,
            (tiled ? tile_image : single_image).get(), color);
    });
  }
  group.run(rounds);
  DestroyWindow(window);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  std::string only;
  std::vector<Size> sizes;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      Size size{};
      if (std::sscanf(argv[++i], "%dx%d", &size.width, &size.height) == 2 && size.width > 0 &&
          size.height > 0)
        sizes.push_back(size);
    }
    else path = argv[i];
  }
#if defined(_WIN32)
  library = LoadLibraryA(path ? path : "KVRNimage.dll");
  if (!library) {
    std::fprintf(stderr, "cannot load %s\n", path ? path : "KVRNimage.dll");
    return 1;
  }
#else
  (void)path;
#endif
  const Exports exports;
  const Placements placements;
  std::printf("Ratios (time / reference time, same run, median of %d interleaved rounds;"
              " below 1 is faster):\n",
              rounds);
  if (sizes.empty()) sizes = {{256, 256}, {1920, 1080}, {3840, 2160}};
  for (const Size& size : sizes) {
    kernel_groups(exports, size, rounds, only);
    if (only.empty() || only.starts_with("stretch")) stretch_groups(exports, size, rounds);
    if (only.empty() || only == "placement") placement_group(placements, size, rounds);
  }
  return 0;
}
