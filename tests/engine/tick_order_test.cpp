// The order in which a tick uses the random generator, and the star that
// each tick repairs.  A different order of draws gives a different sky for
// the same seed, so these are checked against a copy of the generator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/engine_steps.h"
#include "engine_fixture.h"
#include "meteors/interval.h"

namespace zerath {
namespace {

using test_support::EngineSetup;

TEST(Arrivals, EachCreationFillsItsRecordBeforeDrawingTheNextInterval) {
  EngineSetup s;
  s.calibrated();
  s.world.activity = Activity::Training;
  s.world.meanInterval = 50;
  Pools& p = s.world.pools;
  p.nextShowerTick = p.nextBrightTick = p.nextSporadicTick = p.nextSlowTick = 10;
  s.world.currentTick = 10;

  // The same creations by hand: pool by pool, create then interval, each
  // next arrival counted from the previous one.
  Random copy = s.world.random;
  const Options& o = s.world.options;
  Meteor shower, bright, sporadic;
  SlowObject slow;
  shower.start_tick = bright.start_tick = sporadic.start_tick = slow.start_tick = 10;
  createMeteor(MeteorOrigin::Shower, shower, o, s.world.geometry, copy);
  double showerNext = 10 + randomInterval(50, copy);
  createBrightMeteor(bright, o, s.world.geometry, copy);
  double brightNext = 10 + randomInterval(std::sqrt(50.0) * 2000, copy);
  createMeteor(MeteorOrigin::Sporadic, sporadic, o, s.world.geometry, copy);
  double sporadicNext = 10 + randomInterval(6000, copy);
  createSlowObject(slow, o.speed, copy);
  double slowNext = 10 + randomInterval(6000, copy);

  createArrivals(s.world);
  EXPECT_EQ(p.nextShowerTick, showerNext);
  EXPECT_EQ(p.nextBrightTick, brightNext);
  EXPECT_EQ(p.nextSporadicTick, sporadicNext);
  EXPECT_EQ(p.nextSlowTick, slowNext);
  ASSERT_EQ(
      p.showerPool.count() + p.brightPool.count() + p.sporadicPool.count() + p.slowPool.count(), 4);
  EXPECT_EQ(p.showerPool[0].end_tick, shower.end_tick);
  EXPECT_EQ(p.showerPool[0].angle, shower.angle);
  EXPECT_EQ(p.brightPool[0].angle, bright.angle);
  EXPECT_EQ(p.sporadicPool[0].angle, sporadic.angle);
  EXPECT_EQ(p.slowPool[0].angle, slow.angle);
  EXPECT_EQ(p.showerPool[0].start_tick, 10);
  EXPECT_FALSE(p.brightPool[0].drawn);
}

TEST(Arrivals, OverdueArrivalsAreAllCreatedAndScheduledFromTheirOwnTimes) {
  EngineSetup s;
  s.calibrated();
  s.world.activity = Activity::Training;
  s.world.meanInterval = 1.25;
  Pools& p = s.world.pools;
  p.nextBrightTick = p.nextSporadicTick = p.nextSlowTick = 1 << 30;
  p.nextShowerTick = 3.25;
  s.world.currentTick = 10;
  // By hand: arrivals at 3.25, 3.25 + w1, ... up to 10, each created in
  // this tick; the first time beyond 10 is the next arrival.
  Random copy = s.world.random;
  std::vector<double> angles;
  double next = 3.25;
  while (next <= 10) {
    Meteor m;
    m.start_tick = 10;
    createMeteor(MeteorOrigin::Shower, m, s.world.options, s.world.geometry, copy);
    angles.push_back(m.angle);
    next += randomInterval(1.25, copy);
  }
  ASSERT_GT(angles.size(), 2u);
  createArrivals(s.world);
  EXPECT_EQ(p.nextShowerTick, next);
  ASSERT_EQ(p.showerPool.count(), static_cast<int>(angles.size()));
  for (size_t i = 0; i < angles.size(); ++i) {
    EXPECT_EQ(p.showerPool[static_cast<int>(i)].angle, angles[i]);
    EXPECT_EQ(p.showerPool[static_cast<int>(i)].start_tick, 10);
  }
}

TEST(StartRun, DrawsTheShowerArrivalBeforeTheBrightOne) {
  EngineSetup s;
  s.calibrated();
  s.world.activity = Activity::Training;
  s.world.meanInterval = 1000.0 / 3;
  s.world.options.r = 2.5;
  Random copy = s.world.random;
  double shower = randomInterval(1000.0 / 3, copy);
  // sqrt(333.33...) x 1000 x 2.5, unrounded
  double bright = randomInterval(std::sqrt(1000.0 / 3) * 2500, copy);
  // Nothing may arrive on the first tick, so the schedule is what startRun set.
  Pools& p = s.world.pools;
  p.nextSporadicTick = p.nextSlowTick = 1 << 30;
  ASSERT_GT(shower, 1);
  startRun(s.world);
  EXPECT_EQ(s.world.currentTick, 1);
  EXPECT_EQ(p.nextShowerTick, shower);
  EXPECT_EQ(p.nextBrightTick, bright);
}

TEST(StarRepair, OneStarATickInTurnAndNoneWithoutStars) {
  Options o;
  o.num_stars = 5;
  o.show_clock = false;
  EngineSetup s(o);
  s.calibrated();
  s.world.activity = Activity::Training;
  Pools& p = s.world.pools;
  p.nextShowerTick = p.nextBrightTick = p.nextSporadicTick = p.nextSlowTick = 1 << 30;
  // Tick t brings back star (t mod 5) + 1: ticks 1..5 repair 2, 3, 4, 5, 1.
  const int expected[] = {2, 3, 4, 5, 1};
  for (int t = 1; t <= 5; ++t) {
    s.tp.raster.clearViewPort();
    engineTick(s.world);
    Raster alone;
    drawStar(s.world.stars, expected[t - 1], alone);
    EXPECT_EQ(s.tp.raster.pixels(), alone.pixels()) << "tick " << t;
  }
  s.world.options.num_stars = 0;
  s.tp.raster.clearViewPort();
  engineTick(s.world);
  for (uint8_t px : s.tp.raster.pixels()) ASSERT_EQ(px, 0);
}

}  // namespace
}  // namespace zerath
