#include "platform/sdl/scaled_frame.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/colour_frame.h"
#include "core/random.h"
#include "support/random_drawing.h"

namespace zerath {
namespace {

// A 32-bit destination with padded rows, filled with a marker.  A window's
// memory has its rows on 64-byte lines, which the scale-1 drawing writes
// in a way of its own: `lines` starts rows there.
struct Target {
  Target(int w, int h, bool lines = false)
      : width(w),
        height(h),
        pitch(lines ? (w + 31) / 16 * 16 : w + 8),
        pixels(size_t(pitch) * h + 16, 0x12345678u) {
    if (lines) first = (64 - reinterpret_cast<uintptr_t>(pixels.data()) % 64) % 64 / 4;
  }
  Destination dst() { return Destination{pixels.data() + first, width, height, pitch * 4}; }
  uint32_t at(int x, int y) const { return pixels[first + size_t(y) * pitch + x]; }
  // The pixels inside the destination, row after row.
  std::vector<uint32_t> inside() const {
    std::vector<uint32_t> rows;
    rows.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
      const uint32_t* row = pixels.data() + first + size_t(y) * pitch;
      rows.insert(rows.end(), row, row + width);
    }
    return rows;
  }
  int width, height, pitch;
  std::vector<uint32_t> pixels;
  size_t first = 0;
};

std::array<uint32_t, kColours> greys() {
  std::array<uint32_t, kColours> c{};
  for (int i = 0; i < kColours; ++i) c[size_t(i)] = 0xff000000u | uint32_t(i * 17) * 0x010101u;
  return c;
}

TEST(ScaledFrame, PlacesThePictureAtTheLargestWholeScaleCentred) {
  struct Case {
    int w, h;
    Placement want;
  };
  for (const Case& c :
       {Case{640, 480, {1, 0, 0}}, Case{1280, 1024, {2, 0, 32}}, Case{1920, 1080, {2, 320, 60}},
        Case{2000, 1500, {3, 40, 30}}, Case{600, 400, {1, 0, 0}}}) {
    EXPECT_EQ(placeFrame(c.w, c.h), c.want) << c.w << "x" << c.h;
  }
}

TEST(ScaledFrame, FirstFrameFillsEveryBlockAndBlackensTheBorder) {
  Raster raster;
  raster.putPixel(0, 0, 15);
  raster.putPixel(639, 479, 7);
  Target t(1290, 970);  // scale 2, a border of 5 pixels all round
  ScaledFrame frame;
  const auto rects = frame.draw(raster.pixels(), raster.takeTouched(), greys(), t.dst());
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].w, 1290);
  EXPECT_EQ(rects[0].h, 970);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(t.at(5 + d % 2, 5 + d / 2), greys()[15]);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(t.at(1283 + d % 2, 963 + d / 2), greys()[7]);
  EXPECT_EQ(t.at(7, 5), greys()[0]);
  EXPECT_EQ(t.at(4, 5), 0xff000000u);
  EXPECT_EQ(t.at(1289, 969), 0xff000000u);
  EXPECT_EQ(t.pixels[1290], 0x12345678u);  // the row padding is not touched
}

TEST(ScaledFrame, RedrawsOnlyTheTilesThatChanged) {
  Raster raster;
  Target t(1280, 960);  // scale 2, no border
  ScaledFrame frame;
  frame.draw(raster.pixels(), raster.takeTouched(), greys(), t.dst());
  EXPECT_TRUE(frame.draw(raster.pixels(), raster.takeTouched(), greys(), t.dst()).empty());

  raster.putPixel(100, 10, 9);  // tile 6 of tile row 1 (x 96..111, y 8..15)
  raster.putPixel(300, 11, 9);  // tile 18 of the same row: a rectangle of its own
  raster.putPixel(111, 40, 4);  // tiles 6 and 7 of tile row 5: joined
  raster.putPixel(112, 47, 4);
  raster.putPixel(50, 200, 3);  // tile 3 of tile row 25
  const auto rects = frame.draw(raster.pixels(), raster.takeTouched(), greys(), t.dst());
  struct Want {
    int x, y, w, h;
  };
  const Want want[] = {{192, 16, 32, 16}, {576, 16, 32, 16}, {192, 80, 64, 16}, {96, 400, 32, 16}};
  ASSERT_EQ(rects.size(), std::size(want));
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i].x, want[i].x) << i;
    EXPECT_EQ(rects[i].y, want[i].y) << i;
    EXPECT_EQ(rects[i].w, want[i].w) << i;
    EXPECT_EQ(rects[i].h, want[i].h) << i;
  }
  for (int d = 0; d < 4; ++d) EXPECT_EQ(t.at(600 + d % 2, 22 + d / 2), greys()[9]);
  EXPECT_EQ(t.at(599, 22), greys()[0]);
  EXPECT_EQ(t.at(101, 401), greys()[3]);
  EXPECT_EQ(t.at(224, 95), greys()[4]);

  raster.putPixel(50, 200, 0);  // back to the sky: drawn again
  EXPECT_EQ(frame.draw(raster.pixels(), raster.takeTouched(), greys(), t.dst()).size(), 1u);
  EXPECT_EQ(t.at(101, 401), greys()[0]);
}

// Every frame drawn from the touched pieces equals the frame drawn whole,
// at every scale and with a border, on rows of 64-byte lines or not,
// whatever was drawn, the palette changes (the flash) included.
TEST(ScaledFrame, ChangesDrawTheSamePictureAsAWholeFrame) {
  struct Case {
    int w, h;
    bool lines;
  };
  for (const auto& [w, h, lines] :
       {Case{640, 480, false}, Case{640, 480, true}, Case{1024, 768, true}, Case{1290, 970, false},
        Case{1920, 1080, true}}) {
    Raster raster;
    Random random(static_cast<uint64_t>(w + lines));
    Target changed(w, h, lines), whole(w, h, lines);
    ScaledFrame incremental;
    incremental.draw(raster.pixels(), raster.takeTouched(), greys(), changed.dst());
    for (int step = 0; step < 40; ++step) {
      for (int i = 0; i < 6; ++i) test_support::drawSomething(raster, random);
      const auto colours = colourWords(raster, ColourLayout::Argb);
      incremental.draw(raster.pixels(), raster.takeTouched(), colours, changed.dst());
      ScaledFrame fresh;
      fresh.draw(raster.pixels(), raster.takeTouched(), colours, whole.dst());
      ASSERT_EQ(changed.inside(), whole.inside()) << w << "x" << h << " step " << step;
      if (w != kScreenWidth) continue;
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
          ASSERT_EQ(changed.at(x, y), colours[size_t(raster.getPixel(x, y))]) << x << "," << y;
    }
  }
}

TEST(ScaledFrame, NewColoursSizeOrInvalidateRedrawEverything) {
  Raster raster;
  Target t(1280, 960);
  ScaledFrame frame;
  frame.draw(raster.pixels(), raster.takeTouched(), greys(), t.dst());
  auto flash = greys();
  flash[0] = 0xff808080u;  // the sky lit by a bright meteor
  auto rects = frame.draw(raster.pixels(), raster.takeTouched(), flash, t.dst());
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].w, 1280);
  EXPECT_EQ(t.at(640, 480), 0xff808080u);

  frame.invalidate();
  EXPECT_EQ(frame.draw(raster.pixels(), raster.takeTouched(), flash, t.dst()).size(), 1u);
  Target bigger(1920, 1080);
  rects = frame.draw(raster.pixels(), raster.takeTouched(), flash, bigger.dst());
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].w, 1920);
  EXPECT_EQ(bigger.at(319, 60), 0xff000000u);
  EXPECT_EQ(bigger.at(320, 60), 0xff808080u);
}

// A window smaller than the surface shows its top-left part and no write
// goes beyond it (the sanitizer build checks the memory).
TEST(ScaledFrame, ClipsToADestinationSmallerThanThePicture) {
  Raster raster;
  Target t(600, 400);
  ScaledFrame frame;
  frame.draw(raster.pixels(), raster.takeTouched(), greys(), t.dst());
  raster.putPixel(639, 479, 5);
  raster.putPixel(20, 450, 5);  // below the destination: nothing written
  raster.putPixel(599, 399, 6);
  const auto rects = frame.draw(raster.pixels(), raster.takeTouched(), greys(), t.dst());
  ASSERT_EQ(rects.size(), 1u);  // the tile of (639, 479) lies outside
  EXPECT_EQ(rects[0].x, 592);
  EXPECT_EQ(rects[0].y, 392);
  EXPECT_EQ(rects[0].w, 8);
  EXPECT_EQ(rects[0].h, 8);
  EXPECT_EQ(t.at(599, 399), greys()[6]);
  EXPECT_EQ(t.pixels[size_t(399) * t.pitch + 600], 0x12345678u);
}

}  // namespace
}  // namespace zerath
