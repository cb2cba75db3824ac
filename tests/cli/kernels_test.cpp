// SPDX-License-Identifier: MIT
// fill, mask and fade, and the PNG layouts the tool reads.
#include <png.h>

#include "tests/cli/fixture.h"

namespace kvrn::test {
namespace {

// fill: colour 336699 is red 0x33, green 0x66, blue 0x99, so 0x00996633 for
// the library. The rectangle counts from the picture's top-left corner:
// picture rows y .. y + h - 1 are the bottom-up band that ends at H - y.
TEST_F(Cli, FillMatchesTheLibraryAndKeepsAlphaInThePlainVariant) {
  struct Case {
    std::vector<std::string> options;
    bool mmx;
    // Repeats the --rect of the options for the direct library call; without one it is the whole 7
    // x 5 picture.
    int x, y, w, h;
  };
  const Case cases[] = {
      {{"--level", "30", "--color", "336699"}, false, 0, 0, 7, 5},
      {{"--level", "30", "--color", "#336699", "--mmx"}, true, 0, 0, 7, 5},
      {{"--level", "0", "--color", "336699", "--rect", "2,0,3,2"}, false, 2, 0, 3, 2},
      {{"--level", "55", "--color", "336699", "--rect", "1,3,6,2", "--mmx"}, true, 1, 3, 6, 2},
  };
  Png picture = random_png(7, 5, 11);
  write_png(path("in.png"), picture);
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"fill", "in.png", "out.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(arguments.back());
    expect_success(tool(arguments));

    std::vector<PXDATA> expected = to_buffer(picture);
    // The level is read back from the options, so "--level" and its value must come first in a
    // case. For the call below, rectangle 1,3,6,2 covers picture rows 3 and 4, which are memory
    // rows 1 and 0; the band therefore ends at 5 - 3 = 2.
    int level = std::stoi(c.options[1]);
    (c.mmx ? DrawSemiTrans_subMMX : DrawSemiTrans_subNormal)(expected.data() + c.x, c.w, c.h, 7,
                                                             5 - c.y, level, 0x996633);
    expect_same_picture(from_buffer(expected, 7, 5, !c.mmx), output("out.png"));
  }
  // Upright: a level-0 fill of the top row's middle pixels makes exactly those the colour.
  expect_success(tool({"fill", "in.png", "top.png", "--level", "0", "--color", "336699", "--rect",
                       "2,0,3,1"}));
  // This check uses literal colours and the original pixels, not the library, so a flip that the
  // tool and the expected buffer shared would still show. Inside the rectangle alpha is not
  // compared; outside it all four bytes must be unchanged.
  Png top = output("top.png");
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      bool inside = y == 0 && x >= 2 && x < 5;
      const uint8_t* p = top.at(x, y);
      const uint8_t* q = picture.at(x, y);
      if (inside) {
        EXPECT_TRUE(p[0] == 0x33 && p[1] == 0x66 && p[2] == 0x99) << x << "," << y;
      } else {
        EXPECT_TRUE(std::equal(p, p + 4, q)) << x << "," << y;
      }
    }
  }
}

TEST_F(Cli, MaskMatchesTheLibrary) {
  Png picture = random_png(6, 4, 21);
  Png mask = random_png(6, 4, 22, false);
  // Every third pixel, so columns 0 and 3 of each row of six. Byte i * 4 is red in RGBA order,
  // which to_buffer moves to bytes[2].
  for (int i = 0; i < 24; i += 3) mask.rgba[i * 4] = 0;  // some red bytes 0: unmarked pixels
  write_png(path("in.png"), picture);
  write_png(path("mask.png"), mask);
  struct Case {
    std::vector<std::string> options;
    bool mmx;
    // Must be true exactly when the options hold --unmarked; the library call gets an unmarked
    // colour either way, and this flag decides whether it counts.
    bool fill_unmarked;
  };
  const Case cases[] = {
      {{"--level", "40", "--marked", "FF0000"}, false, false},
      {{"--level", "40", "--marked", "FF0000", "--unmarked", "0000FF"}, false, true},
      {{"--level", "40", "--marked", "FF0000", "--unmarked", "0000FF", "--mmx"}, true, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"mask", "in.png", "mask.png", "out.png"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(::testing::PrintToString(arguments));
    expect_success(tool(arguments));
    // Picture and mask are both turned bottom-up, so each mask pixel still lies over its own
    // picture pixel. The call below has level 40 and both colours fixed, so the cases must use the
    // same ones.
    std::vector<PXDATA> expected = to_buffer(picture), m = to_buffer(mask);
    (c.mmx ? DrawSemiTransMJump_subMMX : DrawSemiTransMJump_subNormal)(
        expected.data(), m.data(), 6, 4, 6, 4, 6, 4, 40, 0x0000FF, 0xFF0000, c.fill_unmarked);
    expect_same_picture(from_buffer(expected, 6, 4, !c.mmx), output("out.png"));
  }
}

TEST_F(Cli, FadeWritesNumberedFramesFromTheKeptPictureOrInPlace) {
  Png picture = random_png(5, 3, 31);
  write_png(path("in.png"), picture);

  expect_success(tool({"fade", "in.png", "frames", "--color", "102030", "--frames", "4"}));
  std::vector<PXDATA> source = to_buffer(picture);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    std::vector<PXDATA> frame = source;  // the destination starts as the picture
    // 15 is the pixel count, 5 x 3. Four frames give levels 75, 50, 25 and 0, each computed from
    // the untouched source, so no rounding builds up from frame to frame.
    FeedInNormal(frame.data(), source.data(), 15, 100 - 25 * k, 0x302010);
    expect_same_picture(from_buffer(frame, 5, 3, true),
                        output("frames/frame_00" + std::to_string(k) + ".png"));
  }
  EXPECT_FALSE(fs::exists(path("frames/frame_005.png")));

  expect_success(tool({"fade", "in.png", "out", "--color", "FFFFFF", "--frames", "3", "--mode",
                       "out", "--step", "60", "--mmx"}));
  // Declared outside the loop on purpose: this mode works in place, so frame k is the picture
  // after k passes of step 60. Copying the source afresh each time would make every expected frame
  // equal the first.
  std::vector<PXDATA> frame = source;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    FeedOutMMX(frame.data(), 15, 60, 0xFFFFFF);
    expect_same_picture(from_buffer(frame, 5, 3, false),
                        output("out/frame_00" + std::to_string(k) + ".png"));
  }
}

// Grey, grey with alpha and palette files are read as 8-bit colour: a
// level-100 fill, which changes nothing, writes them back as RGB(A).
TEST_F(Cli, ReadsGreyAndPaletteFiles) {
  const uint8_t grey[] = {0, 85, 170, 255, 30, 200};
  // Grey and alpha pairs. The fourth, 255 with alpha 0, shows that the colour of a fully
  // transparent pixel survives.
  const uint8_t grey_alpha[] = {0, 10, 85, 128, 170, 255, 255, 0, 30, 1, 200, 99};
  const uint8_t palette[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};  // RGB entries
  const uint8_t indices[] = {2, 1, 0, 0, 1, 2};
  struct Layout {
    const char* name;
    png_uint_32 format;
    const void* pixels;
    const void* colormap;
  };
  const Layout layouts[] = {
      {"grey", PNG_FORMAT_GRAY, grey, nullptr},
      {"grey-alpha", PNG_FORMAT_GA, grey_alpha, nullptr},
      {"palette", PNG_FORMAT_RGB_COLORMAP, indices, palette},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    // libpng requires the structure zeroed and its version set before use.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = layout.format;
    image.colormap_entries = layout.colormap ? 3 : 0;
    // The zero row stride tells libpng that the rows are packed without padding, top row first.
    ASSERT_TRUE(png_image_write_to_file(&image, path("in.png").c_str(), 0, layout.pixels, 0,
                                        layout.colormap));
    expect_success(tool({"fill", "in.png", "out.png", "--level", "100", "--color", "000000"}));
    Png expected{3, 2, std::vector<uint8_t>(24), layout.format == PNG_FORMAT_GA};
    for (int i = 0; i < 6; ++i) {
      uint8_t* p = &expected.rgba[i * 4];
      if (layout.colormap) {
        // Index 2, the first pixel, selects palette bytes 6 to 8: 0, 0, 255, which is blue.
        std::copy_n(palette + indices[i] * 3, 3, p);
        p[3] = 255;
      } else if (layout.format == PNG_FORMAT_GA) {
        p[0] = p[1] = p[2] = grey_alpha[i * 2];
        p[3] = grey_alpha[i * 2 + 1];
      } else {
        p[0] = p[1] = p[2] = grey[i];
        p[3] = 255;
      }
    }
    expect_same_picture(expected, output("out.png"));
  }
}

}  // namespace
}  // namespace kvrn::test
