// SPDX-License-Identifier: MIT
// blur, stretch and background, which draw on device contexts and windows.
#include <functional>

#include "tests/cli/fixture.h"

namespace kvrn::test {
namespace {

// The buffer blur on bottom-up rows and the device-context blur, whose
// transfers are bottom-up, give the same picture; both keep alpha.
TEST_F(Cli, BlurOfBufferAndOfDeviceContextMatchTheLibrary) {
  Png picture = random_png(6, 5, 41);
  write_png(path("in.png"), picture);
  std::vector<PXDATA> expected = to_buffer(picture);
  BokashiBitmap(expected.data(), 6, 5, 0.3f);
  for (const char* variant : {"", "--dc"}) {
    SCOPED_TRACE(variant);
    std::vector<std::string> arguments{"blur", "in.png", "out.png", "--self", "0.3"};
    if (*variant) arguments.push_back(variant);
    expect_success(tool(arguments));
    expect_same_picture(from_buffer(expected, 6, 5, true), output("out.png"));
  }
}

TEST_F(Cli, StretchMatchesTheLibraryInBothVariants) {
  Png picture = random_png(9, 7, 51, false);
  write_png(path("in.png"), picture);
  struct Case {
    const char* variant;
    int width, height;
  };
  for (Case c : {Case{"1", 20, 15}, Case{"1", 3, 2}, Case{"2", 20, 5}, Case{"2", 4, 3}}) {
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(std::string(c.variant) + " " + size);
    expect_success(tool({"stretch", "in.png", "out.png", "--size", size, "--variant", c.variant}));
    Surface source(9, 7), dest(c.width, c.height);
    load(source, to_buffer(picture));
    load(dest, std::vector<PXDATA>(static_cast<size_t>(c.width) * c.height));
    auto stretch = std::string(c.variant) == "1" ? OrgStretchBlt : OrgStretchBlt2;
    ASSERT_EQ(stretch(dest.dc(), c.width, c.height, source.dc(), 9, 7), 1);
    expect_same_picture(from_buffer(contents(dest), c.width, c.height, false), output("out.png"));
  }
  // At its own size the picture is copied as it stands, upright, without alpha.
  expect_success(tool({"stretch", "in.png", "same.png", "--size", "9x7"}));
  expect_same_picture(picture, output("same.png"));
}

// One placement of each set-up: a window placement with a view offset, a
// tiled one, a canvas placement and the cut-out from a canvas.
TEST_F(Cli, BackgroundMatchesTheLibraryForEachKindOfPlacement) {
  Png tile = random_png(5, 4, 61, false);
  write_png(path("tile.png"), tile);
  BGIMAGE image{5, 4};
  const unsigned long color = 0x332211;  // written 112233
  PXDATA fill{};
  fill.value = 0x00112233;
  struct Case {
    std::vector<std::string> options;
    int width, height;
    std::function<void(HDC dest, HDC src)> paint;
  };
  const Case cases[] = {
      {{"--placement", "PaintBGCenter", "--area", "17x13", "--view", "3,2"}, 14, 11,
       [&](HDC dest, HDC src) {
         Window window(0, 0, 17, 13);
         RECT view{3, 2, 17, 13}, rect{0, 0, 14, 11};
         PaintBGCenter(window.get(), nullptr, dest, src, &view, &rect, &image, color);
       }},
      {{"--placement", "rbtile", "--area", "17x13"}, 17, 13,
       [&](HDC dest, HDC src) {
         Window window(0, 0, 17, 13);
         RECT view{0, 0, 17, 13}, rect{0, 0, 17, 13};
         PaintBGRBTile(window.get(), nullptr, dest, src, &view, &rect, &image);
       }},
      {{"--placement", "PaintBGCenter_NoEveryWindow", "--area", "30x25", "--view", "2,3"}, 30, 25,
       [&](HDC dest, HDC src) {
         RECT canvas{2, 3, 30, 25};
         PaintBGCenter_NoEveryWindow(dest, src, &canvas, &image, color);
       }},
      {{"--placement", "PaintBGNoEveryWindow", "--area", "20x16", "--part", "9x7", "--view",
        "4,6"}, 9, 7,
       [&](HDC dest, HDC src) {
         Window canvas_window(0, 0, 20, 16);
         Surface canvas(20, 16);
         RECT canvas_rect{0, 0, 20, 16};
         PaintBGCTile_NoEveryWindow(canvas.dc(), src, &canvas_rect, &image, color);
         Window part(4, 6, 9, 7, canvas_window.get());
         RECT edge{0, 0, 0, 0}, rect{0, 0, 9, 7};
         PaintBGNoEveryWindow(canvas_window.get(), part.get(), dest, canvas.dc(), &edge, &rect,
                              &image);
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"background", "tile.png", "out.png", "--color", "112233"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.options[1]);
    expect_success(tool(arguments));
    Surface source(5, 4), dest(c.width, c.height);
    load(source, to_buffer(tile));
    dest.fill(fill.value);
    c.paint(dest.dc(), source.dc());
    expect_same_picture(from_buffer(contents(dest), c.width, c.height, false), output("out.png"));
  }
  // Upright: the left-top placement puts the tile, as it stands, at the
  // output's top-left corner, on the colour.
  expect_success(tool({"background", "tile.png", "lt.png", "--placement", "LeftTop", "--area",
                       "8x6", "--color", "112233"}));
  Png painted = output("lt.png");
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t* p = painted.at(x, y);
      const uint8_t colour[] = {0x11, 0x22, 0x33, 0xFF};
      const uint8_t* want = x < 5 && y < 4 ? tile.at(x, y) : colour;
      EXPECT_TRUE(std::equal(p, p + 4, want)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace kvrn::test
