// Tiled placements covering a full-HD destination: a 64 x 64 tile, where the
// time is mostly the platform's bit-block transfers, and a 1 x 1 tile, where
// it is the cost of one transfer call per pixel. Both are set beside memcpy of
// the destination's bytes; "transfers" is the number of BitBlt calls per paint.
#include <string>

#include "KVRNimage/frame/KVRNimage.h"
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
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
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

}  // namespace

int main(int argc, char** argv) {
  const kvrn::bench::Size full_hd{1920, 1080};
  kvrn::bench::register_floors("tile", full_hd, full_hd.pixels() * 4);
  register_tiling(full_hd, 64);
  register_tiling(full_hd, 1);
  return kvrn::bench::run(argc, argv);
}
