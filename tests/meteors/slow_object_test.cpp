#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/raster.h"
#include "meteors/slow_object.h"

namespace zerath {
namespace {

constexpr double kPi = std::numbers::pi;

// Records every pixel write while still drawing.
class PixelRaster : public Raster {
 public:
  struct Put {
    int x, y, colour;
    bool operator==(const Put&) const = default;
  };
  std::vector<Put> puts;
  void putPixel(int x, int y, int colour) override {
    puts.push_back({x, y, colour});
    Raster::putPixel(x, y, colour);
  }
};

SlowObject still(int brightness, int x = 300, int y = 200) {
  SlowObject o;
  o.x0 = static_cast<int16_t>(x);
  o.y0 = static_cast<int16_t>(y);
  o.angle = 0;
  o.cos_angle = 1;
  o.sin_angle = 0;
  o.step = 0;
  o.brightness = static_cast<int16_t>(brightness);
  o.start_tick = 50;
  o.active = true;
  return o;
}

// Whether the next brightness step of this generator goes up.
bool nextStepGoesUp(Random random) { return random.uniform() < 0.5; }

TEST(SlowObject, CreationEntersThroughTheEdgeItMovesAwayFrom) {
  for (int16_t speed : {1, 2, 3}) {
    Random random(speed);
    int edges[4] = {};
    for (int i = 0; i < 4000; ++i) {
      SlowObject o;
      createSlowObject(o, speed, random);
      ASSERT_TRUE(o.active);
      ASSERT_GE(o.angle, 0);
      ASSERT_LT(o.angle, 2 * kPi);
      ASSERT_DOUBLE_EQ(o.sin_angle, std::sin(o.angle));
      ASSERT_GE(o.step, 0.05 * speed);
      ASSERT_LT(o.step, 0.1 * speed);
      ASSERT_GE(o.brightness, 0);
      ASSERT_LE(o.brightness, 14);
      const bool topOrBottom = (o.y0 == 0 || o.y0 == 479) && !(o.x0 == 0 || o.x0 == 639);
      if (topOrBottom) {
        EXPECT_EQ(o.y0, o.angle < kPi ? 0 : 479);
        ++edges[o.y0 == 0 ? 0 : 1];
      } else if (o.x0 == 0 || o.x0 == 639) {
        const bool leftwards = kPi / 2 <= o.angle && o.angle <= 3 * kPi / 2;
        if (!(o.y0 == 0 || o.y0 == 479)) {
          EXPECT_EQ(o.x0, leftwards ? 639 : 0);
        }
        ++edges[o.x0 == 0 ? 2 : 3];
      } else {
        ADD_FAILURE() << "not on an edge: " << o.x0 << "," << o.y0;
      }
    }
    for (int n : edges) EXPECT_NEAR(n, 1000, 150) << "speed " << speed;
  }
}

// Steps come at every age whose time in hundredths (age x speed) is a
// multiple of 500: every 500, 250 and 500 ticks in speed modes 1, 2 and 3.
TEST(SlowObject, BrightnessStepsComeEveryFiveSeconds) {
  struct Case {
    int16_t speed;
    std::vector<int> ages;
  } cases[] = {
      {1, {500, 1000, 1500}}, {2, {250, 500, 750, 1000, 1250, 1500}}, {3, {500, 1000, 1500}}};
  for (const auto& c : cases) {
    SlowObject o = still(7);
    Random random(3);
    Raster raster;
    std::vector<int> ages;
    for (int k = 1; k <= 1500; ++k) {
      const int before = o.brightness;
      drawSlowObject(o, o.start_tick + k - 1, c.speed, random, raster);
      if (o.brightness != before) {
        ages.push_back(k);
        EXPECT_EQ(std::abs(o.brightness - before), 1);
      }
      ASSERT_EQ(raster.getPixel(300, 200), o.brightness);
    }
    EXPECT_EQ(ages, c.ages) << "speed " << c.speed;
  }
}

// The ends of the walk, with the direction of the step taken from the generator.
TEST(SlowObject, WalkLimitsAndFadeOut) {
  struct Case {
    int start;
    bool up;
    int after;
    bool active;
    int pixel;
  } cases[] = {
      {14, true, 13, true, 13},  // capped at 13
      {14, false, 13, true, 13}, {13, true, 13, true, 13},
      {1, false, 0, false, 0},   // faded out: drawn in the sky colour, then removed
      {0, false, -1, false, 0},  // never seen
      {0, true, 1, true, 1},     {2, false, 1, true, 1},
  };
  for (const auto& c : cases) {
    Random random(0);
    for (uint64_t seed = 1; nextStepGoesUp(random) != c.up; ++seed) random.reseed(seed);
    SlowObject o = still(c.start);
    PixelRaster raster;
    for (int k = 1; k < 500; ++k) drawSlowObject(o, o.start_tick + k - 1, 1, random, raster);
    EXPECT_EQ(raster.getPixel(300, 200), c.start);
    drawSlowObject(o, o.start_tick + 499, 1, random, raster);
    SCOPED_TRACE(::testing::Message() << "from " << c.start << (c.up ? " up" : " down"));
    EXPECT_EQ(o.brightness, c.after);
    EXPECT_EQ(o.active, c.active);
    EXPECT_EQ(raster.getPixel(300, 200), c.pixel);
    EXPECT_EQ(raster.puts.back(), (PixelRaster::Put{300, 200, c.pixel}));
  }
}

// Leaving the screen: the last pixel is erased and the object is removed.
TEST(SlowObject, EdgeExitErasesTheLastPixel) {
  struct Case {
    int x, y;
    double angle;
    int lastAge;  // the last age with an on-screen position
  } cases[] = {
      {639, 100, 0, 4},        // 639.4 still 639; 639.5 rounds to 640 (even)
      {0, 100, kPi, 5},        // -0.5 rounds to 0 (even), -0.6 to -1
      {100, 479, kPi / 2, 4},  // y downwards on the screen
      {100, 0, 3 * kPi / 2, 5},
  };
  for (const auto& c : cases) {
    SlowObject o = still(9, c.x, c.y);
    o.angle = c.angle;
    o.cos_angle = std::cos(c.angle);
    o.sin_angle = std::sin(c.angle);
    o.step = 0.1;
    Random random(1);
    PixelRaster raster;
    int k = 1;
    for (; o.active && k < 100; ++k) {
      drawSlowObject(o, o.start_tick + k - 1, 1, random, raster);
      if (o.active) {
        EXPECT_EQ(raster.getPixel(c.x, c.y), 9) << "age " << k;
      }
    }
    EXPECT_EQ(k - 1, c.lastAge + 1) << c.x << "," << c.y;
    EXPECT_EQ(raster.getPixel(c.x, c.y), 0);
    EXPECT_EQ(raster.puts.back(), (PixelRaster::Put{c.x, c.y, 0}));
  }
}

// Whole lives for each speed mode: one pixel at most on the sky at a time,
// never erased while it stays put, and nothing left once the object is gone.
TEST(SlowObject, WholeLivesLeaveNothingBehind) {
  for (int16_t speed : {1, 2, 3}) {
    Random random(100 + speed);
    for (int i = 0; i < 12; ++i) {
      SlowObject o;
      o.start_tick = 7;
      createSlowObject(o, speed, random);
      PixelRaster raster;
      int lastX = -1, lastY = -1, ticks = 0;
      for (int32_t t = o.start_tick; o.active; ++t, ++ticks) {
        ASSERT_LT(ticks, 20000);
        raster.puts.clear();
        drawSlowObject(o, t, speed, random, raster);
        ASSERT_FALSE(raster.puts.empty() && o.active);
        const PixelRaster::Put now = raster.puts.back();
        if (raster.puts.size() == 2 && lastX >= 0) {
          // The old pixel is erased only when the position changed.
          EXPECT_EQ(raster.puts[0], (PixelRaster::Put{lastX, lastY, 0}));
          EXPECT_TRUE(now.x != lastX || now.y != lastY);
        }
        if (o.active) {
          EXPECT_EQ(now.colour, o.brightness < 0 ? 0 : o.brightness);
          lastX = now.x, lastY = now.y;
        }
      }
      for (int px : raster.pixels()) ASSERT_EQ(px, 0) << "speed " << speed << " object " << i;
    }
  }
}

}  // namespace
}  // namespace zerath
