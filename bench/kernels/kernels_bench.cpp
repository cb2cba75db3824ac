// SPDX-License-Identifier: MIT
// The eight colour kernels on whole buffers of the standard sizes, each group
// beside the memory floors and, where pixman is installed, pixman's OVER of a
// solid colour carrying the same share (100 - level)% on the same buffer. The
// masked fills run on three masks, each in a group of its own with pixman's
// OVER of that solid through an a8 mask of the same marks as a further peer:
// squares of 16 pixels like a chessboard, marks drawn at random for every
// pixel, half of them marked (the hard case: anti-aliased edges, dithering,
// text), and every pixel marked.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KVRNimage/frame/KVRNimage.h"
#include "bench/support/ratios.h"

#if defined(KVRN_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace {

using kvrn::bench::Size;

constexpr int level = 30;
constexpr unsigned long color = 0x336699;

// One pixel buffer per size and role, shared by every subject measured on it.
std::vector<PXDATA>& buffer(const Size& size, int role) {
  static std::map<std::pair<std::string, int>, std::vector<PXDATA>> buffers;
  std::vector<PXDATA>& pixels = buffers[{size.name(), role}];
  if (pixels.empty()) {
    pixels.resize(size.pixels());
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i].value = uint32_t(i * 2654435761u);
  }
  return pixels;
}

enum class Marks { chessboard, random, all };

struct MaskKind {
  Marks marks;
  const char* group;
};
constexpr MaskKind mask_kinds[] = {
    {Marks::chessboard, "masked-fill"},
    {Marks::random, "masked-fill-random"},
    {Marks::all, "masked-fill-uniform"},
};

bool marked(Marks marks, int x, int y, uint32_t& state) {
  switch (marks) {
    case Marks::chessboard: return ((x / 16 + y / 16) & 1) != 0;
    case Marks::random:
      state = state * 1664525u + 1013904223u;
      return (state >> 31) != 0;
    case Marks::all: return true;
  }
  return false;
}

// The mask as the kernels take it (red byte 0xFF where marked) and as pixman
// takes it (a8: 0xFF where marked), with the same marks.
struct Mask {
  std::vector<PXDATA> pixels;
  std::vector<uint8_t> alpha;
};

const Mask& mask(const Size& size, Marks marks) {
  static std::map<std::pair<std::string, Marks>, Mask> masks;
  Mask& mask = masks[{size.name(), marks}];
  if (mask.pixels.empty()) {
    mask.pixels.resize(size.pixels());
    mask.alpha.resize(size.pixels());
    uint32_t state = 2024;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const bool on = marked(marks, x, y, state);
        mask.pixels[size_t(y) * size.width + x].value = on ? 0x00FF0000 : 0;
        mask.alpha[size_t(y) * size.width + x] = on ? 0xFF : 0;
      }
    }
  }
  return mask;
}

std::string benchmark_name(const std::string& group, const std::string& subject, const Size& size) {
  std::string name = group;
  name += '/';
  name += subject;
  name += '/';
  name += size.name();
  return name;
}

template <class Body>
void measure(const std::string& group, const std::string& subject, const Size& size, Body body) {
  benchmark::RegisterBenchmark(benchmark_name(group, subject, size).c_str(), [size, body](benchmark::State& state) {
    for (auto _ : state) {
      body();
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size.pixels() * 4));
  });
}

#if defined(KVRN_HAVE_PIXMAN)
// pixman's OVER of the solid colour, premultiplied, onto the buffer; through
// `alpha` (an a8 mask of the buffer's size) when it is given.
void pixman_over(const Size& size, const uint8_t* alpha) {
  PXDATA* pixels = buffer(size, 0).data();
  const uint16_t share = uint16_t(0xFFFF * (100 - level) / 100);
  const pixman_color_t solid{uint16_t(0x99 * share / 0xFF), uint16_t(0x66 * share / 0xFF),
                             uint16_t(0x33 * share / 0xFF), share};
  pixman_image_t* source = pixman_image_create_solid_fill(&solid);
  pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, size.width, size.height,
                                                  reinterpret_cast<uint32_t*>(pixels),
                                                  size.width * 4);
  pixman_image_t* mask = nullptr;
  if (alpha) {
    // An a8 row is padded to 4 bytes; every standard width is a multiple of 4.
    mask = pixman_image_create_bits(PIXMAN_a8, size.width, size.height,
                                    reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(alpha)),
                                    size.width);
  }
  pixman_image_composite32(PIXMAN_OP_OVER, source, mask, dest, 0, 0, 0, 0, 0, 0, size.width,
                           size.height);
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(dest);
  pixman_image_unref(source);
}
#endif

void register_group(const std::string& group, const Size& size) {
  kvrn::bench::register_floors(group, size, size.pixels() * 4);
#if defined(KVRN_HAVE_PIXMAN)
  measure(group, "peer:pixman-over-solid", size, [size] { pixman_over(size, nullptr); });
#endif
}

void register_all() {
  for (const Size& size : kvrn::bench::standard_sizes()) {
    const int w = size.width, h = size.height;
    register_group("fill", size);
    measure("fill", "DrawSemiTrans_subNormal", size, [=] {
      DrawSemiTrans_subNormal(buffer(size, 0).data(), w, h, w, h, level, color);
    });
    measure("fill", "DrawSemiTrans_subMMX", size, [=] {
      DrawSemiTrans_subMMX(buffer(size, 0).data(), w, h, w, h, level, color);
    });

    for (const MaskKind& kind : mask_kinds) {
      const std::string group = kind.group;
      PXDATA* marks = const_cast<PXDATA*>(mask(size, kind.marks).pixels.data());
      register_group(group, size);
#if defined(KVRN_HAVE_PIXMAN)
      const uint8_t* alpha = mask(size, kind.marks).alpha.data();
      measure(group, "peer:pixman-over-a8-mask", size, [=] { pixman_over(size, alpha); });
#endif
      measure(group, "DrawSemiTransMJump_subNormal", size, [=] {
        DrawSemiTransMJump_subNormal(buffer(size, 0).data(), marks, w, h, w, h, w, h, level,
                                     color, 0x102030, 1);
      });
      measure(group, "DrawSemiTransMJump_subMMX", size, [=] {
        DrawSemiTransMJump_subMMX(buffer(size, 0).data(), marks, w, h, w, h, w, h, level, color,
                                  0x102030, 1);
      });
      measure(group, "DrawSemiTransMJump_subNormal:marked-only", size, [=] {
        DrawSemiTransMJump_subNormal(buffer(size, 0).data(), marks, w, h, w, h, w, h, level,
                                     color, 0x102030, 0);
      });
      measure(group, "DrawSemiTransMJump_subMMX:marked-only", size, [=] {
        DrawSemiTransMJump_subMMX(buffer(size, 0).data(), marks, w, h, w, h, w, h, level, color,
                                  0x102030, 0);
      });
    }

    register_group("fade", size);
    // FeedIn reads its source and reads and writes its destination: the
    // read-modify-write floor covers only the latter two streams.
    kvrn::bench::register_two_run_floor("fade", size, size.pixels() * 4);
    const int count = int(size.pixels());
    measure("fade", "FeedInNormal", size, [=] {
      FeedInNormal(buffer(size, 0).data(), buffer(size, 1).data(), count, level, color);
    });
    measure("fade", "FeedInMMX", size, [=] {
      FeedInMMX(buffer(size, 0).data(), buffer(size, 1).data(), count, level, color);
    });
    measure("fade", "FeedOutNormal", size,
            [=] { FeedOutNormal(buffer(size, 0).data(), count, level, color); });
    measure("fade", "FeedOutMMX", size,
            [=] { FeedOutMMX(buffer(size, 0).data(), count, level, color); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  return kvrn::bench::run(argc, argv);
}
