#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "meteors/meteor.h"
#include "recording_raster.h"

namespace zerath {
namespace {

using test_support::LineCall;
using test_support::RecordingRaster;
using test_support::segmentOf;
using test_support::straightMeteor;

// The lags of the colour steps b, b - 1, ..., 0, in units of train_step.
struct LagCase {
  int brightness;
  std::vector<int> lags;
};
const LagCase kLagCases[] = {
    {7, {0, 1, 2, 3, 4, 6, 8, 10}},
    {10, {0, 1, 2, 3, 4, 6, 8, 10, 12, 15, 18}},
    {13, {0, 1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24, 28}},
    {14, {0, 1, 2, 3, 4, 6, 8, 10, 12, 15, 18, 21, 24, 28, 32}},
};

struct Paint {
  int d, colour, thickness;
  bool operator==(const Paint&) const = default;
};

// Renders the meteor through its whole life (and a little beyond), and
// returns, per segment, every line drawn over it in order.
std::map<int, std::vector<Paint>> renderLife(Meteor& m, RecordingRaster& raster,
                                             int extraTicks = 3) {
  std::map<int, std::vector<Paint>> bySegment;
  const int last = m.duration + 40 * m.train_step + extraTicks;
  for (int d = -2; d <= last; ++d) {
    raster.forget();
    raster.setLineStyle(3);  // whatever came before, the call resets it
    drawMeteor(m, m.start_tick + d - 1, raster);
    EXPECT_EQ(raster.getLineThickness(), 1) << "d " << d;
    for (const LineCall& l : raster.lines) {
      EXPECT_EQ(l.y1, 479 - m.y);
      EXPECT_EQ(l.x2 - l.x1, 2);
      bySegment[segmentOf(m, l)].push_back({d, l.colour, l.thickness});
    }
  }
  return bySegment;
}

TEST(DrawMeteor, EachSegmentFadesAtTheLagsOfItsClass) {
  for (const LagCase& c : kLagCases) {
    for (int trainStep : {1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << "class " << c.brightness << " train_step " << trainStep);
      Meteor m = straightMeteor(c.brightness, 12, trainStep);
      RecordingRaster raster;
      const auto bySegment = renderLife(m, raster);
      ASSERT_EQ(bySegment.size(), 12u);
      for (int e = 1; e <= 12; ++e) {
        std::vector<Paint> expected;
        const int b = c.brightness;
        for (size_t i = 0; i < c.lags.size(); ++i) {
          const int n = b - static_cast<int>(i);
          const int d = e + c.lags[i] * trainStep;
          if (n == 12 && b > 12) expected.push_back({d, 0, 3});  // the wide line blacked out
          expected.push_back({d, n, n >= 14 ? 3 : 1});
        }
        EXPECT_EQ(bySegment.at(e), expected) << "segment " << e;
      }
      // Finished drawing at d = duration + last lag; end_tick + 1 is two ticks later.
      int lastD = 0;
      for (auto& [e, paints] : bySegment) lastD = std::max(lastD, paints.back().d);
      EXPECT_EQ(lastD, 12 + c.lags.back() * trainStep);
    }
  }
}

TEST(DrawMeteor, FirstTickPaintsOnlyTheHeadOfSegmentOne) {
  Meteor m = straightMeteor(14, 30, 1);
  RecordingRaster raster;
  drawMeteor(m, m.start_tick, raster);
  ASSERT_EQ(raster.lines.size(), 1u);
  EXPECT_EQ(raster.lines[0], (LineCall{14, 3, 20, 279, 22, 279}));
  EXPECT_TRUE(m.drawn);
  // The pixels are set in screen rows, flipped from the meteor frame.
  EXPECT_EQ(raster.getPixel(21, 279), 14);
  EXPECT_EQ(raster.getPixel(21, 200), 0);

  Meteor early = straightMeteor(14, 30, 1);
  raster.forget();
  drawMeteor(early, early.start_tick - 1, raster);
  EXPECT_TRUE(raster.lines.empty());
  EXPECT_FALSE(early.drawn);
}

// J = round(10 e / duration), halves to even, picks the light-curve factor.
TEST(DrawMeteor, LightCurveIndexRoundsHalvesToEven) {
  struct Case {
    int e, J;
  } cases[] = {{2, 0}, {6, 2}, {10, 2}, {14, 4}, {3, 1}, {18, 4}, {40, 10}};
  for (const auto& c : cases) {
    Meteor m = straightMeteor(10, 40, 1);
    // Factor J / 10 paints the class-10 head in colour J.
    for (int j = 0; j <= 10; ++j) m.light_curve[j] = j / 10.0;
    RecordingRaster raster;
    drawMeteor(m, m.start_tick + c.e - 1, raster);
    ASSERT_FALSE(raster.lines.empty());
    EXPECT_EQ(segmentOf(m, raster.lines[0]), c.e);
    EXPECT_EQ(raster.lines[0].colour, c.J) << "segment " << c.e;
  }
}

// K = round(factor * n): a factor of 0.8 gives 11 at step 14, 1 at step 1, 0 at step 0.
TEST(DrawMeteor, DimmedColoursOfAFaintPartOfThePath) {
  Meteor m = straightMeteor(14, 10, 1);
  m.light_curve.fill(0.8);
  RecordingRaster raster;
  std::map<int, int> colourAtLag;
  for (int d = 1; d <= 10 + 32; ++d) {
    raster.forget();
    drawMeteor(m, m.start_tick + d - 1, raster);
    for (const auto& l : raster.lines)
      if (segmentOf(m, l) == 1 && !(l.colour == 0 && l.thickness == 3))
        colourAtLag[d - 1] = l.colour;
  }
  EXPECT_EQ(colourAtLag[0], 11);  // step 14, thin: 11.2 is below 14
  EXPECT_EQ(colourAtLag[28], 1);  // step 1
  EXPECT_EQ(colourAtLag[32], 0);  // step 0
  EXPECT_EQ(colourAtLag[2], 10);  // step 12: 9.6
}

// A segment is drawn whole or not at all: one end off the screen skips it.
TEST(DrawMeteor, VisibilityWithoutClipping) {
  struct Case {
    int x, y;
    double angle;
    bool visible;
  } cases[] = {
      {637, 100, 0, true},                        // 637 -> 639
      {638, 100, 0, false},                       // 638 -> 640
      {2, 100, std::numbers::pi, true},           // 2 -> 0
      {1, 100, std::numbers::pi, false},          // 1 -> -1
      {100, 2, 3 * std::numbers::pi / 2, true},   // y 2 -> 0
      {100, 1, 3 * std::numbers::pi / 2, false},  // y 1 -> -1
      {100, 477, std::numbers::pi / 2, true},     // y 477 -> 479
      {100, 478, std::numbers::pi / 2, false},    // y 478 -> 480
      {-5, 100, 0, false},                        // start off the screen
  };
  for (const auto& c : cases) {
    Meteor m = straightMeteor(9, 1, 1, c.x, c.y);
    m.angle = c.angle;
    m.cos_angle = std::cos(c.angle);
    m.sin_angle = std::sin(c.angle);
    RecordingRaster raster;
    for (int d = 1; d <= 12; ++d) drawMeteor(m, m.start_tick + d - 1, raster);
    EXPECT_EQ(m.drawn, c.visible) << c.x << "," << c.y;
    EXPECT_EQ(raster.lines.empty(), !c.visible) << c.x << "," << c.y;
    if (!c.visible) {
      for (int px : raster.pixels()) ASSERT_EQ(px, 0);
    }
  }
}

// The erasing step alone sets drawn: every visible line counts.
TEST(DrawMeteor, ErasingLineSetsDrawn) {
  Meteor m = straightMeteor(7, 5, 2);
  RecordingRaster raster;
  drawMeteor(m, m.start_tick + 5 + 20 - 1, raster);  // d = duration + 20: only step 0, segment 5
  ASSERT_EQ(raster.lines.size(), 1u);
  EXPECT_EQ(raster.lines[0].colour, 0);
  EXPECT_EQ(segmentOf(m, raster.lines[0]), 5);
  EXPECT_TRUE(m.drawn);
}

// A whole life leaves the sky as it found it: the trail is erased exactly.
TEST(DrawMeteor, LifeEndsWithTheTrailErased) {
  Meteor m = straightMeteor(14, 30, 2);
  m.sin_angle = std::sin(0.3);
  m.cos_angle = std::cos(0.3);
  m.pixels_per_tick = 1.7;
  RecordingRaster raster;
  for (int d = 1; d <= 30 + 64 + 2; ++d) drawMeteor(m, m.start_tick + d - 1, raster);
  for (int px : raster.pixels()) ASSERT_EQ(px, 0);
  EXPECT_TRUE(m.drawn);
}

}  // namespace
}  // namespace zerath
