// The eight colour kernels on whole buffers of the standard sizes, each group
// beside the memory floors and, where pixman is installed, pixman's OVER of a
// solid colour carrying the same share (100 - level)% on the same buffer.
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

// Marked in squares of 16 pixels, alternating like a chessboard.
std::vector<PXDATA>& mask(const Size& size) {
  static std::map<std::string, std::vector<PXDATA>> masks;
  std::vector<PXDATA>& pixels = masks[size.name()];
  if (pixels.empty()) {
    pixels.resize(size.pixels());
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x)
        pixels[size_t(y) * size.width + x].value = ((x / 16 + y / 16) & 1) ? 0x00FF0000 : 0;
  }
  return pixels;
}

// Marked at random, each pixel with even odds, so that the marks change every
// pixel or two, as at anti-aliased edges, in dithering or text.
std::vector<PXDATA>& fine_mask(const Size& size) {
  static std::map<std::string, std::vector<PXDATA>> masks;
  std::vector<PXDATA>& pixels = masks[size.name()];
  if (pixels.empty()) {
    pixels.resize(size.pixels());
    uint32_t state = 2463534242u;
    for (PXDATA& pixel : pixels) {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      pixel.value = (state >> 16) & 1 ? 0x00FF0000 : 0;
    }
  }
  return pixels;
}

std::vector<PXDATA>& uniform_mask(const Size& size) {
  static std::map<std::string, std::vector<PXDATA>> masks;
  std::vector<PXDATA>& pixels = masks[size.name()];
  if (pixels.empty()) pixels.assign(size.pixels(), PXDATA{0x00FF0000});
  return pixels;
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
void register_pixman(const std::string& group, const Size& size) {
  measure(group, "peer:pixman-over-solid", size, [size] {
    PXDATA* pixels = buffer(size, 0).data();
    const uint16_t alpha = uint16_t(0xFFFF * (100 - level) / 100);
    const pixman_color_t solid{uint16_t(0x99 * alpha / 0xFF), uint16_t(0x66 * alpha / 0xFF),
                               uint16_t(0x33 * alpha / 0xFF), alpha};
    pixman_image_t* source = pixman_image_create_solid_fill(&solid);
    pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, size.width, size.height,
                                                    reinterpret_cast<uint32_t*>(pixels),
                                                    size.width * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, size.width,
                             size.height);
    pixman_image_unref(dest);
    pixman_image_unref(source);
  });
}
#endif

void register_group(const std::string& group, const Size& size) {
  kvrn::bench::register_floors(group, size, size.pixels() * 4);
#if defined(KVRN_HAVE_PIXMAN)
  register_pixman(group, size);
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

    register_group("masked-fill", size);
    measure("masked-fill", "DrawSemiTransMJump_subNormal", size, [=] {
      DrawSemiTransMJump_subNormal(buffer(size, 0).data(), mask(size).data(), w, h, w, h, w, h,
                                   level, color, 0x102030, 1);
    });
    measure("masked-fill", "DrawSemiTransMJump_subMMX", size, [=] {
      DrawSemiTransMJump_subMMX(buffer(size, 0).data(), mask(size).data(), w, h, w, h, w, h,
                                level, color, 0x102030, 1);
    });
    measure("masked-fill", "DrawSemiTransMJump_subNormal:marked-only", size, [=] {
      DrawSemiTransMJump_subNormal(buffer(size, 0).data(), mask(size).data(), w, h, w, h, w, h,
                                   level, color, 0x102030, 0);
    });
    measure("masked-fill", "DrawSemiTransMJump_subMMX:marked-only", size, [=] {
      DrawSemiTransMJump_subMMX(buffer(size, 0).data(), mask(size).data(), w, h, w, h, w, h,
                                level, color, 0x102030, 0);
    });

    // The same without fillUnmarked over a mask marked everywhere and over the
    // fine-grained one: at most 1.5 times apart.
    for (auto [name, marks] :
         {std::pair{"uniform", &uniform_mask(size)}, {"fine", &fine_mask(size)}}) {
      const std::string suffix = std::string(":marked-only:") + name + "-mask";
      measure("masked-fill", "DrawSemiTransMJump_subNormal" + suffix, size, [=] {
        DrawSemiTransMJump_subNormal(buffer(size, 0).data(), marks->data(), w,
                                     h, w, h, w, h, level, color, 0x102030, 0);
      });
      measure("masked-fill", "DrawSemiTransMJump_subMMX" + suffix, size, [=] {
        DrawSemiTransMJump_subMMX(buffer(size, 0).data(), marks->data(), w, h,
                                  w, h, w, h, level, color, 0x102030, 0);
      });
    }

    register_group("fade", size);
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
