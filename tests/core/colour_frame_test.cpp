// The converted picture kept up to date from the raster's marks must equal a
// full conversion after every frame, and so must a picture that copies only
// the rectangles reported as changed, as the page's canvas does.
#include "core/colour_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/random.h"
#include "support/random_drawing.h"

namespace zerath {
namespace {

// Copies the changed rectangles of `from` into `to` and empties them.
void copyChanged(const ColourFrame& from, ColourFrame::Bands& bands, std::vector<uint32_t>& to) {
  for (ChangedBand& b : bands) {
    for (int row = b.top; row <= b.bottom && b.left <= b.right; ++row) {
      const size_t at = static_cast<size_t>(row) * kScreenWidth + static_cast<size_t>(b.left);
      std::memcpy(to.data() + at, from.pixels() + at,
                  static_cast<size_t>(b.right - b.left + 1) * sizeof(uint32_t));
    }
    b = ChangedBand{};
  }
}

TEST(ColourFrame, EveryFrameEqualsAFullConversion) {
  for (const ColourLayout layout : {ColourLayout::Argb, ColourLayout::RgbaBytes}) {
    for (const int perFrame : {1, 5, 40}) {
      Raster raster;
      Random random(static_cast<uint64_t>(perFrame) * 7919 + static_cast<uint64_t>(layout));
      ColourFrame frame(layout);
      ColourFrame::Bands bands{};
      std::vector<uint32_t> uploaded(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0x5a5a5a5a);
      std::vector<uint32_t> full;
      for (int f = 0; f < 150; ++f) {
        for (int i = 0; i < perFrame; ++i) test_support::drawSomething(raster, random);
        frame.update(raster, bands);
        // A page that paints only every third frame gathers three updates.
        if (f % 3 == 2 || f == 0) copyChanged(frame, bands, uploaded);
        // The reference: each pixel looked up by itself.
        const ColourWords words = colourWords(raster, layout);
        full.resize(raster.pixels().size());
        for (size_t i = 0; i < full.size(); ++i) full[i] = words[raster.pixels()[i]];
        if (f == 0) {
          std::vector<uint32_t> surface;
          convertSurface(raster, layout, surface);
          ASSERT_EQ(surface, full);
        }
        ASSERT_EQ(0, std::memcmp(frame.pixels(), full.data(), full.size() * 4))
            << "frame " << f << ", " << perFrame << " per frame";
        if (f % 3 == 2 || f == 0) {
          ASSERT_EQ(uploaded, full) << "frame " << f << ", " << perFrame << " per frame";
        }
      }
    }
  }
}

TEST(ColourFrame, ReportsTheChangedRectanglePerBand) {
  Raster raster;
  ColourFrame frame(ColourLayout::Argb);
  ColourFrame::Bands bands{};
  EXPECT_TRUE(frame.update(raster, bands));  // the first: everything
  for (const ChangedBand& b : bands) EXPECT_EQ(b.right - b.left + 1, kScreenWidth);
  bands = {};
  EXPECT_FALSE(frame.update(raster, bands));
  raster.putPixel(20, 17, 9);   // band 1, piece 1
  raster.putPixel(100, 30, 9);  // band 1, piece 6
  raster.putPixel(639, 479, 9);
  EXPECT_TRUE(frame.update(raster, bands));
  EXPECT_EQ(bands[1].top, 17);
  EXPECT_EQ(bands[1].bottom, 30);
  EXPECT_EQ(bands[1].left, 16);
  EXPECT_EQ(bands[1].right, 111);
  EXPECT_EQ(bands[29].left, 624);
  EXPECT_EQ(bands[29].right, 639);
  EXPECT_LT(bands[0].right, bands[0].left);
  raster.setRgbPalette(0, 2, 2, 2);  // a new colour: all of it
  frame.update(raster, bands);
  EXPECT_EQ(bands[0].top, 0);
  EXPECT_EQ(bands[0].right, kLastColumn);
}

TEST(ColourFrame, LayoutsAndOddCounts) {
  Raster raster;
  raster.setRgbPalette(4, 63, 21, 0);
  EXPECT_EQ(colourWords(raster, ColourLayout::Argb)[4], 0xffff5500u);
  const uint32_t rgba = colourWords(raster, ColourLayout::RgbaBytes)[4];
  uint8_t bytes[4];
  std::memcpy(bytes, &rgba, 4);
  if constexpr (std::endian::native == std::endian::little) {
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 85);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 255);
  }
  const uint8_t from[3] = {4, 15, 4 | 0x30};  // high bits are not colours
  uint32_t to[4] = {1, 1, 1, 1};
  const ColourWords words = colourWords(raster, ColourLayout::Argb);
  convertPixels(from, 3, pairTable(words), to);
  EXPECT_EQ(to[0], words[4]);
  EXPECT_EQ(to[1], words[15]);
  EXPECT_EQ(to[2], words[4]);
  EXPECT_EQ(to[3], 1u);  // nothing beyond the count
}

}  // namespace
}  // namespace zerath
