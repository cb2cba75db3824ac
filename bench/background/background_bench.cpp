// SPDX-License-Identifier: MIT
// Tiled placements covering a full-HD destination: a 64 x 64 tile, where the
// time is mostly the platform's bit-block transfers, and a 1 x 1 tile, where
// it is the cost of one transfer call per pixel. Both are set beside memcpy of
// the destination's bytes; "transfers" is the number of BitBlt calls per paint.
//
// Then every tiled placement painting the same destination far from its
// grid's anchor (the far corner of a 10^6 window, the far corner of the
// largest window, a canvas whose top edge lies 10^6 or nearly 2^31 above its
// origin) beside the same paint at the centre of the window or with the
// canvas's top at 0: the ratios show whether the cost grows with the
// coordinates.
#include <climits>
#include <functional>
#include <string>

#include "KVRNimage/frame/KVRNimage.h"
#include "KVRNimage/platform/dib_header.h"
#include "bench/support/ratios.h"
#if !defined(_WIN32)
#include "KVRNimage/platform/soft/instrument.h"
#endif

namespace {

struct Surface {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  Surface(int width, int height) {
    const BITMAPINFO info = kvrn::bottom_up_32bit_header(width, height);
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
  }
  ~Surface() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

void register_tiling(const kvrn::bench::Size& size, int tile) {
  const std::string name = "tile/PaintBGCTile-" + std::to_string(tile) + "x" +
                           std::to_string(tile) + "/" + size.name();
  benchmark::RegisterBenchmark(name.c_str(), [size, tile](benchmark::State& state) {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, size.width, size.height,
                                  nullptr, nullptr, nullptr, nullptr);
    Surface dest(size.width, size.height), image(tile, tile);
    RECT view{0, 0, size.width, size.height}, rect = view;
    BGIMAGE description{tile, tile};
    auto paint = [&] {
      PaintBGCTile(window, nullptr, dest.dc, image.dc, &view, &rect, &description);
    };
#if !defined(_WIN32)
    {
      kvrn::soft::Recorder recorder;
      paint();
      state.counters["transfers"] =
          static_cast<double>(recorder.calls_of(kvrn::soft::Op::BitBlt).size());
    }
#endif
    for (auto _ : state) {
      paint();
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size.pixels()) * 4);
    DestroyWindow(window);
  });
}

using WindowTile = void (*)(HWND, HWND, HDC, HDC, RECT*, RECT*, BGIMAGE*);
using CanvasTile = void (*)(HDC, HDC, RECT*, BGIMAGE*, unsigned long);

void lt_tile(HWND, HWND, HDC dest, HDC src, RECT* view, RECT* rect, BGIMAGE* image) {
  PaintBGLTTile(dest, src, view, rect, image);
}

// Measures `paint`, given the destination and the image's device contexts.
void measure(benchmark::State& state, const kvrn::bench::Size& size, int tile,
             const std::function<void(HDC, HDC)>& paint) {
  Surface dest(size.width, size.height), image(tile, tile);
#if !defined(_WIN32)
  {
    kvrn::soft::Recorder recorder;
    paint(dest.dc, image.dc);
    state.counters["transfers"] =
        static_cast<double>(recorder.calls_of(kvrn::soft::Op::BitBlt).size());
  }
#endif
  for (auto _ : state) {
    paint(dest.dc, image.dc);
    benchmark::ClobberMemory();
  }
}

std::string far_name(const char* member, int tile, const char* subject,
                     const kvrn::bench::Size& size) {
  return std::string(member) + "-" + std::to_string(tile) + "/" + subject + "/" + size.name();
}

// A window placement painting `size` at the centre of a 10^6 window (the
// reference), at that window's far corner and at the far corner of the
// largest window.
void register_window_far(const char* member, WindowTile paint, const kvrn::bench::Size& size,
                         int tile) {
  struct Where {
    const char* subject;
    int area;
    bool centre;
  };
  constexpr int kMillion = 1000000;
  for (const Where where : {Where{"floor:centre", kMillion, true},
                            Where{"far-corner-of-10^6", kMillion, false},
                            Where{"far-corner-of-INT_MAX", INT_MAX, false}}) {
    const int left = where.centre ? (where.area - size.width) / 2 : where.area - size.width;
    const int top = where.centre ? (where.area - size.height) / 2 : where.area - size.height;
    benchmark::RegisterBenchmark(
        far_name(member, tile, where.subject, size).c_str(), [=](benchmark::State& state) {
          HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, where.area, where.area,
                                        nullptr, nullptr, nullptr, nullptr);
          measure(state, size, tile, [&](HDC dest, HDC src) {
            RECT view{left, top, left + size.width, top + size.height};
            RECT rect{0, 0, size.width, size.height};
            BGIMAGE image{tile, tile};
            paint(window, nullptr, dest, src, &view, &rect, &image);
          });
          DestroyWindow(window);
        });
  }
}

// A canvas placement covering `size` with the canvas's top edge at 0 (the
// reference), at -10^6 and near INT_MIN.
void register_canvas_far(const char* member, CanvasTile paint, const kvrn::bench::Size& size,
                         int tile) {
  struct Where {
    const char* subject;
    int top;
  };
  for (const Where where : {Where{"floor:top-at-0", 0}, Where{"top-at--10^6", -1000000},
                            Where{"top-near-INT_MIN", INT_MIN + 4000}}) {
    benchmark::RegisterBenchmark(
        far_name(member, tile, where.subject, size).c_str(), [=](benchmark::State& state) {
          measure(state, size, tile, [&](HDC dest, HDC src) {
            RECT canvas{0, where.top, size.width, size.height};
            BGIMAGE image{tile, tile};
            paint(dest, src, &canvas, &image, 0);
          });
        });
  }
}

void register_far_placements() {
  const kvrn::bench::Size full_hd{1920, 1080};
  const struct {
    const char* name;
    WindowTile paint;
  } windows[] = {{"PaintBGCTile", PaintBGCTile},
                 {"PaintBGLTTile", lt_tile},
                 {"PaintBGLBTile", PaintBGLBTile},
                 {"PaintBGRTTile", PaintBGRTTile},
                 {"PaintBGRBTile", PaintBGRBTile}};
  for (const auto& member : windows) register_window_far(member.name, member.paint, full_hd, 64);
  register_window_far("PaintBGCTile", PaintBGCTile, {100, 100}, 1);
  const struct {
    const char* name;
    CanvasTile paint;
  } canvases[] = {{"PaintBGCTile_NoEveryWindow", PaintBGCTile_NoEveryWindow},
                  {"PaintBGLTTile_NoEveryWindow", PaintBGLTTile_NoEveryWindow},
                  {"PaintBGLBTile_NoEveryWindow", PaintBGLBTile_NoEveryWindow},
                  {"PaintBGRTTile_NoEveryWindow", PaintBGRTTile_NoEveryWindow},
                  {"PaintBGRBTile_NoEveryWindow", PaintBGRBTile_NoEveryWindow}};
  for (const auto& member : canvases) register_canvas_far(member.name, member.paint, full_hd, 64);
}

}  // namespace

int main(int argc, char** argv) {
  const kvrn::bench::Size full_hd{1920, 1080};
  kvrn::bench::register_floors("tile", full_hd, full_hd.pixels() * 4);
  register_tiling(full_hd, 64);
  register_tiling(full_hd, 1);
  register_far_placements();
  return kvrn::bench::run(argc, argv);
}
