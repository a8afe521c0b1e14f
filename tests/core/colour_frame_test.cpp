// The converted picture kept up to date from the raster's marks must equal a
// full conversion after every frame, and so must a picture that copies only
// the rectangles reported as changed, as the page's canvas does.
#include "core/colour_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/random.h"

namespace zerath {
namespace {

// One random drawing operation, with coordinates reaching beyond every edge.
void drawSomething(Raster& r, Random& random) {
  auto x = [&] { return random.randomBelow(kScreenWidth + 80) - 40; };
  auto y = [&] { return random.randomBelow(kScreenHeight + 80) - 40; };
  switch (random.randomBelow(9)) {
    case 0:
    case 1:
      r.setColor(random.randomBelow(kColours));
      r.setLineStyle(random.randomBelow(2) ? kThickLine : kThinLine);
      r.line(x(), y(), x(), y());
      break;
    case 2: r.circle(x(), y(), random.randomBelow(10)); break;
    case 3:
    case 4: r.putPixel(x(), y(), random.randomBelow(kColours)); break;
    case 5: {
      const int left = x(), top = y();
      r.setFillPattern({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, random.randomBelow(4));
      r.bar(left, top, left + random.randomBelow(60), top + random.randomBelow(20));
      break;
    }
    case 6:
      // The flash: entry 0 grey and back, as bright meteors switch it.
      r.setRgbPalette(0, random.randomBelow(2) * 2, 2, 2);
      break;
    case 7:
      if (random.randomBelow(20) == 0) r.clearViewPort();
      break;
    default: r.setRgbPalette(random.randomBelow(kColours), 63, random.randomBelow(64), 9); break;
  }
}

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
        for (int i = 0; i < perFrame; ++i) drawSomething(raster, random);
        frame.update(raster, bands);
        // A page that paints only every third frame gathers three updates.
        if (f % 3 == 2 || f == 0) copyChanged(frame, bands, uploaded);
        convertSurface(raster, layout, full);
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
