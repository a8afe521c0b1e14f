#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/raster.h"
#include "meteors/meteor.h"
#include "meteors/meteor_path.h"

namespace zerath {
namespace {

// Renders the meteor tick by tick from its creation to end_tick + 1 (the
// last tick the engine draws it), stopping once it has been drawn.
bool drawnDuringLife(Meteor& m, Raster& raster, bool bright) {
  bool flash = false;
  for (int32_t t = m.start_tick; t <= m.end_tick + 1 && !m.drawn; ++t) {
    if (bright)
      drawBrightMeteor(m, t, raster, flash);
    else
      drawMeteor(m, t, raster);
  }
  return m.drawn;
}

struct Radiant {
  const char* name;
  double radx, rady;
};
// On the screen, each of the eight outside cases, the edges and corners of
// the screen, the vertical-direction cases and the farthest radiants.
const Radiant kRadiants[] = {
    {"centre", 0, 0},
    {"above-left", -50, 50},
    {"above", 0, 30},
    {"above-right", 40, 30},
    {"right", 40, 0},
    {"below-right", 40, -30},
    {"below", 0, -30},
    {"below-left", -40, -30},
    {"left", -40, 0},
    {"left edge X=0", -32, 0},
    {"bottom edge Y=0", 0, -24},
    {"right edge X=639", 31.9, 0},
    {"top edge Y=479", 0, 23.9},
    {"corner (0,0)", -32, -24},
    {"corner (639,479)", 31.9, 23.9},
    {"corner (639,0)", 31.9, -24},
    {"corner (0,479)", -32, 23.9},
    {"below X=0", -32, -30},
    {"below X=639", 31.9, -30},
    {"above X=0", -32, 30},
    {"above X=639", 31.9, 30},
    {"X=639.5 below", 31.95, -1},
    {"just left", -32.1, 10},
    {"just above", 5, 24.1},
    {"far -100 -100", -100, -100},
    {"far 100 100", 100, 100},
    {"far -100 100", -100, 100},
    {"far 100 -100", 100, -100},
};

TEST(MeteorVisibility, EveryShowerAndBrightMeteorIsDrawnForEverySetting) {
  Raster raster;
  for (const Radiant& radiant : kRadiants) {
    for (int speed : {1, 3}) {
      for (int v : {10, 70}) {
        for (double dur : {1.0, 5.0}) {
          Options o;
          o.radx = radiant.radx;
          o.rady = radiant.rady;
          o.speed = static_cast<int16_t>(speed);
          o.v = static_cast<int16_t>(v);
          o.dur = dur;
          o.r = 1;  // the most bright classes, so the longest durations
          RadiantGeometry g;
          deriveRadiantGeometry(o, g);
          Random random(static_cast<uint64_t>(speed * 1000 + v * 10 + dur));
          int undrawn = 0;
          for (int i = 0; i < 400; ++i) {
            const bool bright = i % 4 == 0;
            Meteor m;
            m.start_tick = 10;
            if (bright)
              createBrightMeteor(m, o, g, random);
            else
              createMeteor(MeteorOrigin::Shower, m, o, g, random);
            undrawn += !drawnDuringLife(m, raster, bright);
          }
          EXPECT_EQ(undrawn, 0) << radiant.name << " speed " << speed << " v " << v << " dur "
                                << dur;
        }
      }
    }
  }
}

// The margin is the size of the head's step whichever way it points: with a
// negative step the box would otherwise reach column 639 + |p| and row 479 + |p|.
TEST(MeteorVisibility, MarginBoxUsesTheMagnitudeOfTheStep) {
  struct Case {
    double X, Y, p;
    bool inside;
  } cases[] = {
      {639, 100, -0.5, false}, {639, 100, 0.5, false}, {638, 100, -0.5, true},
      {100, 479, -0.5, false}, {100, 478, -0.5, true}, {1, 100, -0.5, false},
      {2, 100, -0.5, true},    {100, 1.6, 0.5, true},  {100, 1.5, 0.5, false},
      {100, 100, -38, true},   {40, 100, -38, true},   {39, 100, -38, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(insideMarginBox(c.X, c.Y, c.p), c.inside) << c.X << "," << c.Y << " p " << c.p;
}

// Radiants on the screen's last column or row give many start points behind
// the radiant, with negative steps; every one is drawn.
TEST(MeteorVisibility, NegativeStepsNearTheFarEdgesAreDrawn) {
  Raster raster;
  for (const Radiant radiant : {Radiant{"X=639", 31.9, 0}, Radiant{"Y=479", 0, 23.9}}) {
    Options o;
    o.radx = radiant.radx;
    o.rady = radiant.rady;
    o.v = 10;
    o.speed = 1;
    o.r = 1;
    RadiantGeometry g;
    deriveRadiantGeometry(o, g);
    Random random(99);
    int negative = 0, undrawn = 0;
    for (int i = 0; i < 6000; ++i) {
      Meteor m;
      createMeteor(MeteorOrigin::Shower, m, o, g, random);
      negative += m.pixels_per_tick < 0;
      undrawn += !drawnDuringLife(m, raster, false);
    }
    EXPECT_GT(negative, 500) << radiant.name;
    EXPECT_EQ(undrawn, 0) << radiant.name;
  }
}

}  // namespace
}  // namespace zerath
