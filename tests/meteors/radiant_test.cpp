#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "meteors/radiant.h"

namespace zerath {
namespace {

constexpr double kPi = std::numbers::pi;

RadiantGeometry derive(double radx, double rady, double* X = nullptr, double* Y = nullptr) {
  Options o;
  o.radx = radx;
  o.rady = rady;
  RadiantGeometry g;
  deriveRadiantGeometry(o, g);
  if (X) *X = o.radx;
  if (Y) *Y = o.rady;
  return g;
}

struct Example {
  double radx, rady, X, Y;
  double angle_min, angle_max, dist_min, dist_max;
};

// Worked examples, to four decimals.
TEST(RadiantGeometry, TableOfExamples) {
  const Example examples[] = {
      {-50, 50, -180, 740, -1.3322, -0.3085, 317.0505, 1103.7939},
      {0, 0, 320, 240, 0, 6.2832, 0, 800},
      {0, -30, 320, -60, 0.1859, 2.9562, 60, 539},
      {0, 30, 320, 540, 3.3300, 6.0942, 61, 540},
      {-40, 0, -80, 240, -1.2490, 1.2478, 80, 719},
      {40, 0, 720, 240, 1.8976, 4.3869, 81, 720},
      {-40, -30, -80, -60, 0.0833, 1.4234, 100, 898.6000},
      {40, -30, 720, -60, 1.7200, 3.0585, 100.8018, 899.4004},
      {40, 30, 720, 540, 3.2261, 4.5635, 101.4002, 900},
  };
  for (const auto& ex : examples) {
    SCOPED_TRACE(::testing::Message() << "rp " << ex.radx << " " << ex.rady);
    double X, Y;
    const RadiantGeometry g = derive(ex.radx, ex.rady, &X, &Y);
    EXPECT_DOUBLE_EQ(X, ex.X);
    EXPECT_DOUBLE_EQ(Y, ex.Y);
    EXPECT_NEAR(g.angle_min, ex.angle_min, 5e-5);
    EXPECT_NEAR(g.angle_max, ex.angle_max, 5e-5);
    EXPECT_NEAR(g.dist_min, ex.dist_min, 5e-5);
    EXPECT_NEAR(g.dist_max, ex.dist_max, 5e-5);
  }
}

// A radiant straight below or above the screen's first or last column: the
// open direction is the vertical one, never a division by zero.
TEST(RadiantGeometry, VerticalDirectionsAtTheEdgeColumns) {
  struct Case {
    double radx, rady;
    bool minIsVertical;
    double vertical;
  } cases[] = {
      {-32, -30, false, kPi / 2},      // below, X = 0: angle_max to corner (0, 0)
      {31.9, -30, true, kPi / 2},      // below, X = 639: angle_min to corner (639, 0)
      {-32, 30, true, 3 * kPi / 2},    // above, X = 0: angle_min to corner (0, 479)
      {31.9, 30, false, 3 * kPi / 2},  // above, X = 639: angle_max to corner (639, 479)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rp " << c.radx << " " << c.rady);
    double X;
    const RadiantGeometry g = derive(c.radx, c.rady, &X);
    ASSERT_TRUE(X == 0 || X == 639);
    const double vertical = c.minIsVertical ? g.angle_min : g.angle_max;
    const double other = c.minIsVertical ? g.angle_max : g.angle_min;
    EXPECT_NEAR(vertical, c.vertical, 1e-12);
    EXPECT_TRUE(std::isfinite(other));
    EXPECT_LT(g.angle_min, g.angle_max);
    // The distances are those to the near and far edge rows.
    EXPECT_DOUBLE_EQ(g.dist_max - g.dist_min, 479);
  }
}

// The other direction of those cases agrees with the limit of nearby radiants.
TEST(RadiantGeometry, EdgeColumnValuesAreTheLimitsOfTheirNeighbours) {
  for (double rady : {-30.0, 30.0}) {
    for (double radx : {-32.0, 31.9}) {
      const RadiantGeometry g = derive(radx, rady);
      const double inward = radx < 0 ? 1e-7 : -1e-7;
      const RadiantGeometry near = derive(radx + inward, rady);
      EXPECT_NEAR(g.angle_min, near.angle_min, 1e-6) << radx << " " << rady;
      EXPECT_NEAR(g.angle_max, near.angle_max, 1e-6) << radx << " " << rady;
    }
  }
}

TEST(RadiantGeometry, OnScreenBoundaries) {
  struct Case {
    double radx, rady;
    bool onScreen;
  } cases[] = {
      {31.95, 0, true},     // 639 < X < 640 counts as on the screen
      {31.95, -30, false},  // ... but with Y < 0 it is below-right
      {-32, 0, true},       // X = 0
      {0, -24, true},       // Y = 0
      {-32.01, 0, false},   // X just left of the screen
      {0, 24, false},       // Y = 480
  };
  for (const auto& c : cases) {
    const RadiantGeometry g = derive(c.radx, c.rady);
    const bool full =
        g.angle_min == 0 && g.angle_max == 2 * kPi && g.dist_min == 0 && g.dist_max == 800;
    EXPECT_EQ(full, c.onScreen) << c.radx << " " << c.rady;
  }
  // 639.5 below the screen uses the below-right corners: the nearest corner
  // is (639, 0), half a pixel to the side.
  const RadiantGeometry g = derive(31.95, -30);
  EXPECT_NEAR(g.dist_min, std::sqrt(0.25 + 60 * 60), 1e-9);
  EXPECT_GT(g.angle_min, kPi / 2);
  EXPECT_LT(g.angle_max, kPi);
}

// Every ray in the range crosses the screen, and both limits touch it,
// for a sweep of radiants around it.
TEST(RadiantGeometry, RangeLimitsPointAtTheScreen) {
  auto crossesScreen = [](double X, double Y, double a) {
    for (double t = 0; t < 3000; t += 0.5) {
      const double x = X + t * std::cos(a), y = Y + t * std::sin(a);
      if (x >= -0.5 && x <= 639.5 && y >= -0.5 && y <= 479.5) return true;
    }
    return false;
  };
  for (double radx = -100; radx <= 100; radx += 25) {
    for (double rady = -100; rady <= 100; rady += 25) {
      double X, Y;
      const RadiantGeometry g = derive(radx, rady, &X, &Y);
      ASSERT_LT(g.angle_min, g.angle_max);
      ASSERT_LE(g.dist_min, g.dist_max);
      for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double a = g.angle_min + f * (g.angle_max - g.angle_min);
        EXPECT_TRUE(crossesScreen(X, Y, a)) << radx << " " << rady << " f " << f;
      }
    }
  }
}

}  // namespace
}  // namespace zerath
