/*
 * Checks the shape and colour of a star by brightness, the order in which generation uses random
 * numbers, redrawing, and the limits of the star table. Expected shapes are lists of offsets
 * turned into maps of coloured pixels, compared with the raster's non-zero pixels. Generation is
 * checked by a second generator with the same seed, which must be called in exactly the same order
 * to stay in step.
 */
#include "display/stars.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "core/rounding.h"
#include "display/palette.h"

namespace zerath {
namespace {

using Pixels = std::map<std::pair<int, int>, int>;  // (x, y) -> colour

// Background pixels are left out of the map, so comparing two maps catches stray ink as well as
// missing ink.
Pixels inked(const Raster& r) {
  Pixels p;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (int c = r.getPixel(x, y)) p[{x, y}] = c;
  return p;
}

// Offsets from the centre of the pixels a shape covers.
const std::vector<std::pair<int, int>> kDot = {{0, 0}};
const std::vector<std::pair<int, int>> kRing1 = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// Only the four corners reach |dx| + |dy| = 4 and drop out, which leaves 21 pixels; (2, 1) sums to
// 3 and stays.
std::vector<std::pair<int, int>> disc() {
  std::vector<std::pair<int, int>> d;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (std::abs(dx) + std::abs(dy) < 4) d.push_back({dx, dy});  // 5x5 without corners
  return d;
}

Pixels shape(int x, int y, const std::vector<std::pair<int, int>>& offsets, int colour) {
  Pixels p;
  for (auto [dx, dy] : offsets) {
    const int px = x + dx, py = y + dy;
    // At (0, 0) only offsets from 0 to 2 survive, so the disc shrinks from 21 pixels to 8.
    if (px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight) p[{px, py}] = colour;
  }
  return p;
}

TEST(Stars, ShapesByBrightness) {
  struct Case {
    int16_t x, y, brightness;
    Pixels expected;
  };
  // The cases sit on both sides of each change: 9 to 10 turns the dot into a ring, 13 to 14 the
  // ring into a disc. The colour is brightness + 3, held at 14 from 11 upwards.
  const std::vector<Case> cases = {
      {100, 100, 0, shape(100, 100, kDot, 3)},
      {100, 100, 9, shape(100, 100, kDot, 12)},
      {100, 100, 10, shape(100, 100, kRing1, 13)},
      {100, 100, 11, shape(100, 100, kRing1, 14)},
      {100, 100, 13, shape(100, 100, kRing1, 14)},
      {100, 100, 14, shape(100, 100, disc(), 14)},
      // On the border the rings and diagonals are clipped.
      {0, 0, 14, shape(0, 0, disc(), 14)},
      {639, 479, 14, shape(639, 479, disc(), 14)},
      {639, 200, 12, shape(639, 200, kRing1, 14)},
  };
  for (const auto& c : cases) {
    StarTable stars{};
    stars[1] = {c.x, c.y, c.brightness};
    Raster r;
    r.setColor(15);
    drawStar(stars, 1, r);
    EXPECT_EQ(inked(r), c.expected) << "brightness " << c.brightness << " at " << c.x << "," << c.y;
    // The larger shapes leave their own colour set on the raster, while a dot leaves the 15 from
    // before.
    EXPECT_EQ(r.getColor(), c.brightness >= 10 ? std::min(c.brightness + 3, 14) : 15);
  }
}

TEST(Stars, GenerationDrawsTheRandomValuesInOrder) {
  StarTable stars{};
  Raster r;
  loadGreyPalette(r);
  Random random(1234);
  generateStars(stars, 300, random, r);
  Random same(1234);
  Raster expectRaster;
  StarTable one{};
  for (int i = 1; i <= 300; ++i) {
    // Position first, then the two factors of the brightness: swapping any of these calls would
    // shift the sequence. Factors 0.5 and 0.6 give 4.2, so brightness 4.
    const int x = same.randomBelow(640);
    const int y = same.randomBelow(480);
    const double u1 = same.uniform();
    const double u2 = same.uniform();
    ASSERT_EQ(stars[i].x, x) << i;
    ASSERT_EQ(stars[i].y, y) << i;
    ASSERT_EQ(stars[i].brightness, roundToInt(u1 * u2 * 14)) << i;
    ASSERT_GE(stars[i].brightness, 0);
    ASSERT_LE(stars[i].brightness, 14);
    one[1] = stars[i];
    drawStar(one, 1, expectRaster);
  }
  EXPECT_EQ(r.pixels(), expectRaster.pixels());
  // The generator was used exactly four times per star.
  EXPECT_EQ(random.uniform(), same.uniform());
}

TEST(Stars, RedrawOfAnUntouchedFieldChangesNothing) {
  StarTable stars{};
  Raster r;
  Random random(7);
  generateStars(stars, 200, random, r);
  const auto before = r.pixels();
  drawAllStars(stars, 200, r);
  // Going upwards matters where stars overlap: the higher number has to paint last, as it did
  // during generation.
  for (int i = 1; i <= 200; ++i) drawStar(stars, i, r);
  EXPECT_EQ(r.pixels(), before);
  // A star painted over comes back.
  r.clearViewPort();
  drawAllStars(stars, 200, r);
  EXPECT_EQ(r.pixels(), before);
}

TEST(Stars, NoStarsDrawNothingAndBadNumbersAreIgnored) {
  StarTable stars{};
  Raster r;
  Random random(7), untouched(7);
  generateStars(stars, 0, random, r);
  drawAllStars(stars, 0, r);
  EXPECT_TRUE(inked(r).empty());
  EXPECT_EQ(random.uniform(), untouched.uniform());
  stars[1] = {5, 5, 14};
  // Star numbers run from 1 to 300, so these three lie just below, just above and under zero.
  drawStar(stars, 0, r);
  drawStar(stars, 301, r);
  drawStar(stars, -1, r);
  drawAllStars(stars, 5000, r);  // held to the table: draws stars 1..300 only
  EXPECT_EQ(r.getPixel(5, 5), 14);
}

}  // namespace
}  // namespace zerath
