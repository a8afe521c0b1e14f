/*
 * Checks the conversion of palette colours to 32-bit ARGB words and the choice of window scale
 * against values worked out by hand.
 */
#include "platform/sdl/argb_frame.h"

#include <gtest/gtest.h>

#include "platform/sdl/window_scale.h"

namespace zerath {
namespace {

TEST(ArgbFrame, ShowsEachColourThroughThePaletteAsEightBitArgb) {
  Raster raster;
  // Components run from 0 to 63, so 63 must widen to exactly 255.
  raster.setRgbPalette(3, 63, 0, 32);
  raster.setPalette(3, 3);
  raster.setRgbPalette(0, 2, 2, 2);
  raster.setPalette(0, 0);
  // (32*255+31)/63 = 130, (2*255+31)/63 = 8
  EXPECT_EQ(argbPalette(raster)[3], 0xff000000u | 255u << 16 | 0u << 8 | 130u);
  EXPECT_EQ(argbPalette(raster)[0], 0xff000000u | 8u << 16 | 8u << 8 | 8u);
  // Entry 0 changed: colour 0 shows the new value at once.
  raster.setRgbPalette(0, 0, 0, 0);
  EXPECT_EQ(argbPalette(raster)[0], 0xff000000u);
  // Colour 5 shown through entry 3.
  raster.setPalette(5, 3);
  EXPECT_EQ(argbPalette(raster)[5], argbPalette(raster)[3]);
}

TEST(WindowScale, LargestWholeScaleThatFits) {
  // The tighter side decides: 1920x1040 gives min(1920/640, 1040/480) = min(3, 2) = 2. At 320x200
  // both quotients are 0, yet the scale stays at 1.
  struct Case {
    int w, h, scale;
  } cases[] = {{1280, 1024, 2}, {1920, 1040, 2}, {2560, 1400, 2}, {3840, 2100, 4},
               {1366, 740, 1},  {800, 600, 1},   {320, 200, 1},   {1920, 1440, 3}};
  for (const auto& c : cases) EXPECT_EQ(windowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace zerath
