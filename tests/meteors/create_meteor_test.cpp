#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "core/rounding.h"
#include "meteors/meteor.h"

namespace zerath {
namespace {

struct Sky {
  Options options;
  RadiantGeometry geometry;
  Random random{12345};
  explicit Sky(double r = 2, int v = 50, int speed = 1, double dur = 3, double radx = -50,
               double rady = 50) {
    options.r = r;
    options.v = static_cast<int16_t>(v);
    options.speed = static_cast<int16_t>(speed);
    options.dur = dur;
    options.radx = radx;
    options.rady = rady;
    deriveRadiantGeometry(options, geometry);
  }
  Meteor shower(int32_t start = 0) { return make(false, start); }
  Meteor sporadic(int32_t start = 0) { return make(true, start); }
  Meteor bright(int32_t start = 0) {
    Meteor m;
    m.start_tick = start;
    createBrightMeteor(m, options, geometry, random);
    return m;
  }
  Meteor make(bool isSporadic, int32_t start) {
    Meteor m;
    m.start_tick = start;
    createMeteor(isSporadic ? MeteorOrigin::Sporadic : MeteorOrigin::Shower, m, options, geometry,
                 random);
    return m;
  }
};

// Chi-square over the eight classes 7..14: the groups have the probabilities
// r^3/S, r^2/S, r/S, 1/S, split evenly within a group.  With 7 degrees of
// freedom, 24.3 is the 0.1% point; a wrong or non-strict threshold, a wrong
// group size or r in place of 2 for sporadic meteors all fail by far.
double brightnessChiSquare(bool sporadic, double r, double optionR) {
  Sky sky(optionR);
  constexpr int kDraws = 120000;
  std::map<int, int> counts;
  for (int i = 0; i < kDraws; ++i) ++counts[sky.make(sporadic, 0).brightness];
  const double S = 1 + r + r * r + r * r * r;
  const double group[4] = {r * r * r / S, r * r / S, r / S, 1 / S};
  const double share[8] = {group[0] / 3, group[0] / 3, group[0] / 3, group[1] / 2,
                           group[1] / 2, group[2] / 2, group[2] / 2, group[3]};
  double chi = 0;
  for (int b = 7; b <= 14; ++b) {
    const double expected = kDraws * share[b - 7];
    chi += (counts[b] - expected) * (counts[b] - expected) / expected;
  }
  for (auto [b, c] : counts) EXPECT_TRUE(b >= 7 && b <= 14) << "class " << b;
  return chi;
}

TEST(CreateMeteor, BrightnessClassesFollowThePopulationIndex) {
  struct Case {
    bool sporadic;
    double optionR, effectiveR;
  } cases[] = {{false, 1, 1}, {false, 2, 2}, {false, 3, 3}, {true, 3, 2}, {true, 1, 2}};
  for (const auto& c : cases) {
    EXPECT_LT(brightnessChiSquare(c.sporadic, c.effectiveR, c.optionR), 24.3)
        << (c.sporadic ? "sporadic" : "shower") << " r " << c.optionR;
  }
}

// The durations of each class are exactly the values round(30 (20 + k) / v /
// speed) for k below 10 (b - 5), and both ends of that range occur.
TEST(CreateMeteor, DurationsCoverTheirRangeForTheCornerSettings) {
  for (int v : {10, 50, 70}) {
    for (int speed : {1, 3}) {
      Sky sky(1, v, speed);
      std::map<int, std::set<int>> seen;
      for (int i = 0; i < 20000; ++i) {
        const Meteor m = i % 2 ? sky.shower() : sky.sporadic();
        seen[m.brightness].insert(m.duration);
      }
      for (auto& [b, durations] : seen) {
        std::set<int> possible;
        for (int k = 0; k < 10 * (b - 5); ++k)
          possible.insert(roundToInt(30.0 * (20 + k) / v / speed));
        SCOPED_TRACE(::testing::Message() << "v " << v << " speed " << speed << " class " << b);
        EXPECT_TRUE(
            std::includes(possible.begin(), possible.end(), durations.begin(), durations.end()));
        EXPECT_EQ(*durations.begin(), *possible.begin());
        EXPECT_EQ(*durations.rbegin(), *possible.rbegin());
      }
    }
  }
  // Known figures: v 50, speed 1 gives 12..23 for class 7, 12..65 for class 14.
  Sky sky(1, 50, 1);
  int min7 = 999, max7 = 0, min14 = 999, max14 = 0;
  for (int i = 0; i < 20000; ++i) {
    const Meteor m = sky.shower();
    if (m.brightness == 7)
      min7 = std::min<int>(min7, m.duration), max7 = std::max<int>(max7, m.duration);
    if (m.brightness == 14)
      min14 = std::min<int>(min14, m.duration), max14 = std::max<int>(max14, m.duration);
  }
  EXPECT_EQ(min7, 12);
  EXPECT_EQ(max7, 23);
  EXPECT_EQ(min14, 12);
  EXPECT_EQ(max14, 65);
}

// train_step lies in [1, round(bound)] and gets close to the bound, where the
// bound is 2^((b - 5) / 4) v / 300 / speed, times dur^2 for shower meteors.
TEST(CreateMeteor, TrainStepRangesForTheCornerSettings) {
  for (int v : {10, 70}) {
    for (int speed : {1, 3}) {
      for (double dur : {1.0, 5.0}) {
        for (bool sporadic : {false, true}) {
          Sky sky(1, v, speed, dur);
          std::map<int, int> maxSeen;
          for (int i = 0; i < 8000; ++i) {
            const Meteor m = sky.make(sporadic, 0);
            ASSERT_GE(m.train_step, 1);
            maxSeen[m.brightness] = std::max<int>(maxSeen[m.brightness], m.train_step);
          }
          for (auto [b, top] : maxSeen) {
            const double bound =
                std::pow(2.0, (b - 5) / 4.0) * v / 300 * (sporadic ? 1 : dur * dur) / speed;
            SCOPED_TRACE(::testing::Message()
                         << "v " << v << " speed " << speed << " dur " << dur
                         << (sporadic ? " sporadic" : " shower") << " class " << b);
            EXPECT_LE(top, std::max(1, roundToInt(bound)));
            if (bound >= 4) {
              EXPECT_GE(top, roundToInt(0.85 * bound));
            }
          }
        }
      }
    }
  }
}

// The first meteor of a generator, replayed draw by draw from a copy.
TEST(CreateMeteor, DrawsInTheStatedOrder) {
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    for (bool sporadic : {false, true}) {
      Sky sky(2.5, 40, 2, 4);
      sky.random.reseed(seed);
      Random replay = sky.random;
      const Meteor m = sky.make(sporadic, 77);

      const double r = sporadic ? 2.0 : 2.5, S = 1 + r + r * r + r * r * r;
      const double u = replay.uniform();
      int b = 14;
      if (u < r * r * r / S)
        b = 7 + replay.randomBelow(3);
      else if (u < (r * r + r * r * r) / S)
        b = 10 + replay.randomBelow(2);
      else if (u < (r + r * r + r * r * r) / S)
        b = 12 + replay.randomBelow(2);
      const int k = replay.randomBelow(10 * (b - 5));
      const int duration = roundToInt(30.0 * (20 + k) / 40 / 2);
      int trainStep = 0, x = 0, y = 0;
      double angle = 0, ppt = 0;
      if (sporadic) {
        const double u1 = replay.uniform(), u2 = replay.uniform();
        trainStep = roundToInt(u1 * u2 * std::pow(2.0, (b - 5) / 4.0) * 40 / 300 / 2);
        ppt = 4;
        // One direction and one point, with no visibility test.
        angle = 2 * std::numbers::pi * replay.uniform();
        const int px = replay.randomBelow(640), py = replay.randomBelow(480);
        x = roundToInt(px - duration / 2.0 * std::cos(angle));
        y = roundToInt(py - duration / 2.0 * std::sin(angle));
      } else {
        // Candidates are redrawn until accepted; replay until the angle matches.
        for (int tries = 0;; ++tries) {
          ASSERT_LT(tries, 100000) << "the angle never matched";
          const double u1 = replay.uniform(), u2 = replay.uniform();
          trainStep = roundToInt(u1 * u2 * std::pow(2.0, (b - 5) / 4.0) * 40 / 300 * 16 / 2);
          const RadiantGeometry& g = sky.geometry;
          angle = g.angle_min + replay.uniform() * (g.angle_max - g.angle_min);
          const double L =
              (g.dist_min - duration) + replay.uniform() * (g.dist_max - g.dist_min + duration);
          ppt = L / 10000 * 40 * 2;
          x = roundToInt(sky.options.radx + L * std::cos(angle));
          y = roundToInt(sky.options.rady + L * std::sin(angle));
          if (angle == m.angle) break;
        }
      }
      if (trainStep == 0) trainStep = 1;
      const int lag[15] = {32, 28, 24, 21, 18, 15, 12, 10, 8, 6, 4, 3, 2, 1, 0};
      const int peak = 7 + replay.randomBelow(4);

      SCOPED_TRACE(::testing::Message() << "seed " << seed << (sporadic ? " sporadic" : " shower"));
      EXPECT_EQ(m.brightness, b);
      EXPECT_EQ(m.duration, duration);
      EXPECT_EQ(m.train_step, trainStep);
      EXPECT_DOUBLE_EQ(m.angle, angle);
      EXPECT_DOUBLE_EQ(m.sin_angle, std::sin(angle));
      EXPECT_DOUBLE_EQ(m.cos_angle, std::cos(angle));
      EXPECT_DOUBLE_EQ(m.pixels_per_tick, ppt);
      EXPECT_EQ(m.x, x);
      EXPECT_EQ(m.y, y);
      EXPECT_EQ(m.end_tick, 77 + duration + lag[14 - b] * trainStep + 1);
      EXPECT_DOUBLE_EQ(m.light_curve[peak], 1.0);
      EXPECT_EQ(m.start_tick, 77);
      EXPECT_FALSE(m.drawn);
      // The generators agree afterwards: no draw was skipped or added.
      EXPECT_EQ(sky.random.uniform(), replay.uniform());
    }
  }
}

TEST(CreateMeteor, EndTickOfAWorkedExample) {
  // Class 14, train_step 3, duration 40, created at tick 100: end_tick 237.
  Sky sky(1, 50, 1, 3);
  int found = 0;
  for (int i = 0; i < 200000 && found < 3; ++i) {
    const Meteor m = sky.shower(100);
    if (m.brightness == 14 && m.train_step == 3 && m.duration == 40) {
      EXPECT_EQ(m.end_tick, 237);
      ++found;
    }
  }
  EXPECT_EQ(found, 3);
}

TEST(CreateMeteor, LightCurvesForPeaksSevenAndTen) {
  const LightCurve peak7 = {0.8,    0.8286, 0.8571, 0.8857, 0.9143, 0.9429,
                            0.9714, 1.0,    0.9333, 0.8667, 0.8};
  const LightCurve peak10 = {0.80, 0.82, 0.84, 0.86, 0.88, 0.90, 0.92, 0.94, 0.96, 0.98, 1.00};
  Sky sky;
  std::set<int> peaks;
  for (int i = 0; i < 400; ++i) {
    const Meteor m = sky.make(i % 2 == 0, 0);
    const int peak = static_cast<int>(std::max_element(m.light_curve.begin(), m.light_curve.end()) -
                                      m.light_curve.begin());
    peaks.insert(peak);
    const LightCurve* expected = peak == 7 ? &peak7 : peak == 10 ? &peak10 : nullptr;
    if (expected) {
      for (int j = 0; j <= 10; ++j) EXPECT_NEAR(m.light_curve[j], (*expected)[j], 5e-5) << j;
    }
    EXPECT_DOUBLE_EQ(m.light_curve[0], 0.8);
    EXPECT_DOUBLE_EQ(m.light_curve[peak], 1.0);
    EXPECT_NEAR(m.light_curve[10], peak == 10 ? 1.0 : 0.8, 1e-12);
  }
  EXPECT_EQ(peaks, (std::set<int>{7, 8, 9, 10}));
}

// A sporadic meteor's random point lies duration / 2 pixels along its path
// from the start (not half the path length, which is twice as long at speed 1).
TEST(CreateMeteor, SporadicStartPointIsHalfTheDurationBeforeTheRandomPoint) {
  Sky sky(2, 50, 1);
  for (int i = 0; i < 2000; ++i) {
    const Meteor m = sky.sporadic();
    const double px = m.x + m.duration / 2.0 * m.cos_angle;
    const double py = m.y + m.duration / 2.0 * m.sin_angle;
    EXPECT_GE(px, -0.5 - 1e-9);
    EXPECT_LE(px, 639.5 + 1e-9);
    EXPECT_GE(py, -0.5 - 1e-9);
    EXPECT_LE(py, 479.5 + 1e-9);
    EXPECT_DOUBLE_EQ(m.pixels_per_tick, 2);
  }
}

// Start points are stored in 16 bits; for the farthest radiants allowed they
// still lie on the chosen ray, within the range of distances.
TEST(CreateMeteor, StartPointsFitSixteenBitsForTheFarthestRadiants) {
  for (double radx : {-100.0, 100.0}) {
    for (double rady : {-100.0, 100.0}) {
      for (int v : {10, 70}) {
        Sky sky(1, v, 1, 5, radx, rady);
        const double X = sky.options.radx, Y = sky.options.rady;
        for (int i = 0; i < 500; ++i) {
          const Meteor m = i % 5 ? sky.shower() : sky.bright();
          const double dx = m.x - X, dy = m.y - Y;
          const double L = dx * m.cos_angle + dy * m.sin_angle;
          EXPECT_NEAR(-dx * m.sin_angle + dy * m.cos_angle, 0, 0.71);
          EXPECT_GE(L, sky.geometry.dist_min - m.duration - 0.71);
          EXPECT_LE(L, sky.geometry.dist_max + 0.71);
        }
      }
    }
  }
}

// With the radiant on the screen a start distance below 0 puts the start
// behind the radiant with a negative step, so the head still flies away.
TEST(CreateMeteor, NegativeStartDistanceStillFliesAwayFromTheRadiant) {
  Sky sky(1, 10, 1, 3, 0, 0);
  int negative = 0;
  for (int i = 0; i < 3000; ++i) {
    const Meteor m = sky.shower();
    if (m.pixels_per_tick >= 0) continue;
    ++negative;
    const double X = sky.options.radx, Y = sky.options.rady;
    const double startDist = std::hypot(m.x - X, m.y - Y);
    const double ex = m.x + m.pixels_per_tick * m.duration * m.cos_angle;
    const double ey = m.y + m.pixels_per_tick * m.duration * m.sin_angle;
    // The start was rounded, by at most 0.71 pixels.
    EXPECT_GE(std::hypot(ex - X, ey - Y), startDist - m.pixels_per_tick * m.duration - 1.5);
  }
  EXPECT_GT(negative, 100);
}

TEST(CreateBrightMeteor, DurationTrainStepAndEndTick) {
  struct Case {
    int v, speed;
    double dur;
    int minDuration, maxDuration, minStep, maxStep;
  } cases[] = {
      {50, 1, 3, 60, 95, 3, 7},    // the defaults: a train of 420 to 980 ticks
      {70, 1, 5, 43, 68, 12, 29},  // the longest trains
      {10, 1, 1, 300, 477, 1, 1},  // dur 1 gives train_step 1 for every v
      {70, 3, 1, 14, 23, 1, 1},
      {10, 3, 5, 100, 159, 1, 1},  // (3u + 2) * 10 / 300 * 25 / 3 stays below 1.5
  };
  for (const auto& c : cases) {
    Sky sky(2, c.v, c.speed, c.dur);
    int lo = 9999, hi = 0, sLo = 9999, sHi = 0;
    for (int i = 0; i < 3000; ++i) {
      const Meteor m = sky.bright(500);
      lo = std::min<int>(lo, m.duration);
      hi = std::max<int>(hi, m.duration);
      sLo = std::min<int>(sLo, m.train_step);
      sHi = std::max<int>(sHi, m.train_step);
      ASSERT_EQ(m.brightness, 15);
      ASSERT_EQ(m.end_tick, 500 + m.duration + 140 * m.train_step + 1);
    }
    SCOPED_TRACE(::testing::Message() << "v " << c.v << " speed " << c.speed << " dur " << c.dur);
    EXPECT_EQ(lo, c.minDuration);
    EXPECT_EQ(hi, c.maxDuration);
    EXPECT_EQ(sLo, c.minStep);
    EXPECT_EQ(sHi, c.maxStep);
  }
}

TEST(CreateBrightMeteor, EndTickWithTrainStepFour) {
  Sky sky(2, 50, 1, 3);
  int found = 0;
  for (int i = 0; i < 2000; ++i) {
    const Meteor m = sky.bright(1000);
    if (m.train_step != 4) continue;
    ++found;
    EXPECT_EQ(m.end_tick, 1000 + m.duration + 561);
  }
  EXPECT_GT(found, 10);
}

// The train step is drawn once, before the path, and not redrawn per candidate.
TEST(CreateBrightMeteor, DrawsInTheStatedOrder) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    Sky sky(2, 60, 1, 2.5, 0, -40);  // a radiant below the screen rejects many candidates
    sky.random.reseed(seed);
    Random replay = sky.random;
    const Meteor m = sky.bright(3);
    const int duration = roundToInt(30.0 * (100 + replay.randomBelow(60)) / 60 / 1);
    int step = roundToInt((3 * replay.uniform() + 2) * 60 / 300 * 2.5 * 2.5 / 1);
    if (step == 0) step = 1;
    EXPECT_EQ(m.duration, duration);
    EXPECT_EQ(m.train_step, step);
    // The rest are path candidates, two uniforms each.
    double angle;
    int tries = 0;
    do {
      ASSERT_LT(++tries, 100000) << "the angle never matched";
      angle = sky.geometry.angle_min +
              replay.uniform() * (sky.geometry.angle_max - sky.geometry.angle_min);
      replay.uniform();
    } while (angle != m.angle);
    EXPECT_EQ(sky.random.uniform(), replay.uniform());
  }
}

}  // namespace
}  // namespace zerath
