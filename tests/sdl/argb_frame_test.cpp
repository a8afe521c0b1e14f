#include "platform/sdl/argb_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/window_scale.h"

namespace zerath {
namespace {

TEST(ArgbFrame, AppliesThePaletteRowByRowAtTheGivenPitch) {
  Raster raster;
  raster.SetRGBPalette(3, 63, 0, 32);
  raster.SetPalette(3, 3);
  raster.PutPixel(0, 0, 3);
  raster.PutPixel(639, 479, 3);
  const int pitchPixels = kScreenWidth + 16;  // textures may pad their rows
  std::vector<uint32_t> frame(static_cast<size_t>(pitchPixels) * kScreenHeight, 0x12345678u);
  rasterToArgb(raster, frame.data(), pitchPixels * 4);

  const uint32_t shown = 0xff000000u | 255u << 16 | 0u << 8 | 130u;  // (32*255+31)/63 = 130
  const uint32_t sky = argbPalette(raster)[0];
  EXPECT_EQ(frame[0], shown);
  EXPECT_EQ(frame[1], sky);
  EXPECT_EQ(frame[static_cast<size_t>(479) * pitchPixels + 639], shown);
  EXPECT_EQ(frame[static_cast<size_t>(479) * pitchPixels + 638], sky);
  // The padding of each row is left alone.
  EXPECT_EQ(frame[kScreenWidth], 0x12345678u);
}

TEST(ArgbFrame, PaletteChangeRecoloursWithoutRedrawing) {
  Raster raster;
  raster.SetRGBPalette(0, 2, 2, 2);
  raster.SetPalette(0, 0);
  std::vector<uint32_t> frame(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  rasterToArgb(raster, frame.data(), kScreenWidth * 4);
  const uint32_t faint = 0xff000000u | 8u << 16 | 8u << 8 | 8u;  // (2*255+31)/63 = 8
  EXPECT_EQ(frame[12345], faint);
  raster.SetRGBPalette(0, 0, 0, 0);
  rasterToArgb(raster, frame.data(), kScreenWidth * 4);
  EXPECT_EQ(frame[12345], 0xff000000u);
}

TEST(WindowScale, LargestWholeScaleThatFits) {
  struct Case {
    int w, h, scale;
  } cases[] = {{1280, 1024, 2}, {1920, 1040, 2}, {2560, 1400, 2}, {3840, 2100, 4},
               {1366, 740, 1}, {800, 600, 1}, {320, 200, 1}, {1920, 1440, 3}};
  for (const auto& c : cases) EXPECT_EQ(windowScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace zerath
