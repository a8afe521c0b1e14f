#include "core/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/random.h"

namespace zerath {
namespace {

using Points = std::set<std::pair<int, int>>;

Points inked(const Raster& r) {
  Points p;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (r.getPixel(x, y) != 0) p.insert({x, y});
  return p;
}

Points rect(int x1, int y1, int x2, int y2) {
  Points p;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) p.insert({x, y});
  return p;
}

TEST(Raster, StartsBlackWithVgaPaletteAndDefaults) {
  Raster r;
  EXPECT_TRUE(inked(r).empty());
  EXPECT_EQ(r.getColor(), 15);
  EXPECT_EQ(r.getLineThickness(), 1);
  EXPECT_EQ(r.shownColour(0), (Rgb6{0, 0, 0}));
  EXPECT_EQ(r.shownColour(1), (Rgb6{0, 0, 42}));
  EXPECT_EQ(r.shownColour(6), (Rgb6{42, 21, 0}));
  EXPECT_EQ(r.shownColour(8), (Rgb6{21, 21, 21}));
  EXPECT_EQ(r.shownColour(14), (Rgb6{63, 63, 21}));
  EXPECT_EQ(r.shownColour(15), (Rgb6{63, 63, 63}));
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2, thickness;
  Points expected;
};

TEST(Raster, LinePixelsTable) {
  const std::vector<LineCase> cases = {
      {"clipped left end", -10, 100, 10, 100, 1, rect(0, 100, 10, 100)},
      {"single point", 5, 5, 5, 5, 1, {{5, 5}}},
      {"horizontal thick", 10, 20, 14, 20, 3, rect(10, 19, 14, 21)},
      {"vertical thick", 30, 40, 30, 44, 3, rect(29, 40, 31, 44)},
      {"diagonal thick",
       50,
       50,
       52,
       52,
       3,
       {{50, 49}, {50, 50}, {50, 51}, {51, 50}, {51, 51}, {51, 52}, {52, 51}, {52, 52}, {52, 53}}},
      {"diagonal thin", 3, 7, 0, 4, 1, {{0, 4}, {1, 5}, {2, 6}, {3, 7}}},
      {"shallow", 0, 0, 4, 2, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"thick on top edge", 0, 0, 3, 0, 3, rect(0, 0, 3, 1)},
      {"right of screen", 700, 10, 900, 20, 1, {}},
      {"above screen", -50, -5, 600, -3, 3, {}},
      {"below screen thick touches last row", 10, 480, 20, 480, 3, rect(10, 479, 20, 479)},
      {"far off both ends", -2000000000, 240, 2000000000, 240, 1, rect(0, 240, 639, 240)},
  };
  for (const auto& c : cases) {
    Raster r;
    r.setColor(9);
    r.setLineStyle(c.thickness);
    r.line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(inked(r), c.expected) << c.name;
    for (const auto& [x, y] : c.expected) EXPECT_EQ(r.getPixel(x, y), 9) << c.name;
  }
}

TEST(Raster, LineAndItsReverseSetTheSamePixels) {
  const int lines[][4] = {
      {3, 4, 100, 37}, {-30, 500, 200, -40}, {10, 10, 12, 300}, {600, 470, 650, 490}};
  for (const auto& l : lines) {
    Raster a, b;
    a.line(l[0], l[1], l[2], l[3]);
    b.line(l[2], l[3], l[0], l[1]);
    EXPECT_EQ(inked(a), inked(b));
  }
}

// The pixels of a line by the rule itself: along the main axis from the end
// with the lower main coordinate, the cross offset at step k is
// round(k * |d_cross| / |d_main|) with halves rounded up, and a thick line
// adds the neighbours across the main direction; then clipped.
Points byTheRule(int x1, int y1, int x2, int y2, int thickness) {
  const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  int m1 = xMajor ? x1 : y1, c1 = xMajor ? y1 : x1, m2 = xMajor ? x2 : y2, c2 = xMajor ? y2 : x2;
  if (m2 < m1) {
    std::swap(m1, m2);
    std::swap(c1, c2);
  }
  const int dMain = m2 - m1, dCross = std::abs(c2 - c1), half = thickness >= 3 ? 1 : 0;
  Points p;
  for (int k = 0; k <= dMain; ++k) {
    const int offset = dMain == 0 ? 0 : (2 * k * dCross + dMain) / (2 * dMain);
    const int c = c1 + (c2 >= c1 ? offset : -offset);
    for (int w = c - half; w <= c + half; ++w) {
      const int x = xMajor ? m1 + k : w, y = xMajor ? w : m1 + k;
      if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) p.insert({x, y});
    }
  }
  return p;
}

// Short and long lines in every direction, thin and thick, inside the
// surface, along its edges and across them, as the meteors draw them.
TEST(Raster, LinesFollowTheRuleOnAndOffTheSurface) {
  Random random(2027);
  auto coordinate = [&](int size) {
    const double u = random.uniform();
    if (u < 0.2) return static_cast<int>(u * 50) - 5;               // at and past the start
    if (u > 0.8) return size - 6 + static_cast<int>(u * 100) % 10;  // at and past the end
    return static_cast<int>(u * size);
  };
  for (int i = 0; i < 1500; ++i) {
    const int x1 = coordinate(kScreenWidth), y1 = coordinate(kScreenHeight);
    const int reach = i % 3 == 0 ? 300 : 6;  // mostly short, as a meteor's segment
    const int x2 = x1 + static_cast<int>(random.uniform() * (2 * reach + 1)) - reach;
    const int y2 = y1 + static_cast<int>(random.uniform() * (2 * reach + 1)) - reach;
    const int thickness = i % 2 == 0 ? kThinLine : kThickLine;
    Raster r;
    r.setLineStyle(thickness);
    r.line(x1, y1, x2, y2);
    ASSERT_EQ(inked(r), byTheRule(x1, y1, x2, y2, thickness))
        << x1 << "," << y1 << " to " << x2 << "," << y2 << " thickness " << thickness;
  }
}

// A line that starts off the surface gives the same visible pixels as the
// walk from its real start would: compare with a line on the surface shifted.
TEST(Raster, ClippedLineKeepsBresenhamPixels) {
  Raster full, clipped;
  full.line(100, 100, 400, 211);
  clipped.line(-200, 100 - 111, 100, 100);  // slope 111/300, ends at (100, 100)
  Raster shifted;
  shifted.line(100, 100 - 111, 400, 100);  // same line moved 300 to the right
  Points expect;
  for (const auto& [x, y] : inked(shifted))
    if (x - 300 >= 0) expect.insert({x - 300, y});
  EXPECT_EQ(inked(clipped), expect);
}

TEST(Raster, BarCoversBothCornersWithFillColour) {
  Raster r;
  r.setFillPattern({255, 255, 255, 255, 255, 255, 255, 255}, 7);
  r.bar(10, 470, 73, 477);
  EXPECT_EQ(inked(r), rect(10, 470, 73, 477));
  EXPECT_EQ(inked(r).size(), 64u * 8u);
  EXPECT_EQ(r.getPixel(73, 477), 7);
  // Off-screen parts are clipped; a pattern of zeros fills with colour 0.
  r.bar(630, 475, 700, 500);
  EXPECT_EQ(r.getPixel(639, 479), 7);
  r.setFillPattern({}, 7);
  r.bar(0, 0, 639, 479);
  EXPECT_TRUE(inked(r).empty());
}

TEST(Raster, CircleOutlinesAreClosedAndSymmetric) {
  const Points r1 = {{99, 100}, {101, 100}, {100, 99}, {100, 101}};
  const Points r2 = {{98, 100}, {102, 100}, {100, 98}, {100, 102}, {98, 99},  {98, 101},
                     {102, 99}, {102, 101}, {99, 98},  {101, 98},  {99, 102}, {101, 102}};
  for (int radius : {1, 2, 7, 8}) {
    Raster r;
    r.circle(100, 100, radius);
    const Points p = inked(r);
    if (radius == 1) {
      EXPECT_EQ(p, r1);
    }
    if (radius == 2) {
      EXPECT_EQ(p, r2);
    }
    EXPECT_FALSE(p.count({100, 100})) << radius;
    for (const auto& [x, y] : p) {
      const int dx = x - 100, dy = y - 100;
      EXPECT_TRUE(p.count({100 - dx, 100 + dy}) && p.count({100 + dx, 100 - dy}) &&
                  p.count({100 + dy, 100 + dx}))
          << radius;
      // On the ring: within half a pixel of the radius, roughly.
      EXPECT_NEAR(std::sqrt(double(dx * dx + dy * dy)), radius, 0.75) << radius;
    }
    // Closed: walking 8-connected neighbours from one point reaches them all.
    Points seen = {*p.begin()};
    std::vector<std::pair<int, int>> todo = {*p.begin()};
    while (!todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      for (int ddx = -1; ddx <= 1; ++ddx)
        for (int ddy = -1; ddy <= 1; ++ddy)
          if (p.count({x + ddx, y + ddy}) && seen.insert({x + ddx, y + ddy}).second)
            todo.push_back({x + ddx, y + ddy});
    }
    EXPECT_EQ(seen, p) << radius;
  }
}

TEST(Raster, DrawingAtTheEdgesIsClipped) {
  Raster r;
  r.circle(0, 0, 2);
  r.circle(639, 479, 8);
  r.circle(-100000, 5, 3);
  r.putPixel(-1, 0, 15);
  r.putPixel(640, 479, 15);
  r.putPixel(0, 480, 15);
  r.putPixel(639, 479, 5);
  EXPECT_EQ(r.getPixel(2, 0), 15);
  EXPECT_EQ(r.getPixel(639, 471), 15);
  EXPECT_EQ(r.getPixel(639, 479), 5);  // putPixel uses its own colour
  EXPECT_EQ(r.getPixel(-1, 0), 0);
  EXPECT_EQ(r.getPixel(640, 0), 0);
}

TEST(Raster, PaletteRecoloursWithoutRedrawing) {
  Raster r;
  r.setColor(15);
  r.line(0, 0, 9, 0);
  std::vector<uint8_t> rgb;
  r.toRgb(rgb);
  ASSERT_EQ(rgb.size(), size_t{kScreenWidth} * kScreenHeight * 3);
  EXPECT_EQ(rgb[0], 255);     // (0, 0) white: 63 shows as 255
  EXPECT_EQ(rgb[10 * 3], 0);  // (10, 0) black
  const uint64_t before = r.version();
  r.setRgbPalette(0, 2, 2, 2);
  EXPECT_GT(r.version(), before);
  r.clearViewPort();  // cleared after the change: still the new entry 0
  r.putPixel(5, 5, 15);
  r.toRgb(rgb);
  EXPECT_EQ(rgb[0], to8Bit(2));
  EXPECT_EQ(rgb[(5 * kScreenWidth + 5) * 3], 255);
  EXPECT_EQ(rgb[(479 * kScreenWidth + 639) * 3 + 2], to8Bit(2));
  r.setRgbPalette(0, 0, 0, 0);
  r.toRgb(rgb);
  EXPECT_EQ(rgb[0], 0);
  // setPalette maps a colour number to another entry.
  r.setPalette(15, 1);
  EXPECT_EQ(r.shownColour(15), (Rgb6{0, 0, 42}));
}

TEST(Raster, SixBitToEightBit) {
  EXPECT_EQ(to8Bit(0), 0);
  EXPECT_EQ(to8Bit(63), 255);
  EXPECT_EQ(to8Bit(42), 170);
  EXPECT_EQ(to8Bit(21), 85);
  EXPECT_EQ(to8Bit(1), 4);
}

TEST(Raster, VersionFollowsPixelChanges) {
  Raster r;
  uint64_t v = r.version();
  r.setColor(3);
  r.setLineStyle(3);
  EXPECT_EQ(r.version(), v);
  r.putPixel(1, 1, 4);
  EXPECT_GT(r.version(), v);
  v = r.version();
  r.line(1, 1, 5, 5);
  EXPECT_GT(r.version(), v);
}

// Every way of drawing marks the 16-pixel pieces it drew into, clipped to
// the surface; taking the marks clears them.
TEST(Raster, MarksThePiecesDrawnInto) {
  Raster r;
  r.takeTouched();
  r.putPixel(17, 3, 5);
  r.putPixel(700, 3, 5);  // outside: nothing
  r.setColor(7);
  r.line(0, 10, 40, 10);  // pieces 0, 1 and 2 of row 10
  r.setFillPattern({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, 0);
  r.bar(630, 470, 700, 490);  // the last piece of rows 470 to 479
  r.circle(100, 100, 2);      // piece 6 of rows 98 to 102
  const Raster::TouchMarks marks = r.takeTouched();
  EXPECT_EQ(marks[3], uint64_t{1} << 1);
  EXPECT_EQ(marks[10], uint64_t{7});
  for (int y = 470; y < 480; ++y) EXPECT_EQ(marks[size_t(y)], uint64_t{1} << 39) << y;
  for (int y = 98; y <= 102; ++y) EXPECT_EQ(marks[size_t(y)], uint64_t{1} << 6) << y;
  int rowsMarked = 0;
  for (uint64_t m : marks) rowsMarked += m != 0;
  EXPECT_EQ(rowsMarked, 2 + 10 + 5);
  for (uint64_t m : r.takeTouched()) EXPECT_EQ(m, 0u);
  r.clearViewPort();
  for (uint64_t m : r.takeTouched()) EXPECT_EQ(m, (uint64_t{1} << 40) - 1);
}

// Drawing over pixels in the colour they already have changes nothing a
// presenter must redraw; one pixel changed among them marks its piece.
TEST(Raster, MarksOnlyThePiecesWhosePixelsChanged) {
  Raster r;
  r.setColor(7);
  r.setLineStyle(kThickLine);
  r.line(5, 5, 100, 60);
  r.circle(300, 200, 20);
  r.putPixel(630, 470, 7);
  r.takeTouched();
  r.line(5, 5, 100, 60);
  r.line(100, 60, 5, 5);
  r.circle(300, 200, 20);
  r.putPixel(630, 470, 7);
  r.setColor(0);
  r.line(-40, 479, 700, 479);  // the sky over the sky, clipped
  for (uint64_t m : r.takeTouched()) EXPECT_EQ(m, 0u);
  r.setLineStyle(kThinLine);
  r.line(5, 5, 5, 5);  // in the thick line: black again
  r.putPixel(631, 470, 7);
  const Raster::TouchMarks marks = r.takeTouched();
  for (size_t y = 0; y < marks.size(); ++y)
    EXPECT_EQ(marks[y], y == 5 ? 1u : y == 470 ? uint64_t{1} << 39 : 0u) << y;
}

}  // namespace
}  // namespace zerath
