// The removal scan, emptying, full pools and the start-up schedule.
#include <gtest/gtest.h>

#include "engine/engine_steps.h"
#include "engine_fixture.h"

namespace zerath {
namespace {

using test_support::EngineSetup;
using test_support::field;

// A meteor that ends at the given tick, told apart by its x.
Meteor meteorEnding(int32_t endTick, int16_t id, bool drawn = true) {
  Meteor m;
  m.x = id;
  m.end_tick = endTick;
  m.drawn = drawn;
  return m;
}

template <typename P>
std::vector<int> idsOf(const P& pool) {
  std::vector<int> ids;
  for (const auto& record : pool) ids.push_back(record.x);
  return ids;
}

TEST(Removal, MovedRecordsAreExaminedAgainAndNoneIsSkipped) {
  struct Case {
    std::vector<int32_t> endTicks;  // the i-th meteor added has id i
    std::vector<int> remaining;     // ids in slot order afterwards
  };
  // currentTick is 10: a meteor with end_tick 9 or less is finished.
  const Case cases[] = {
      {{9, 20, 30}, {3, 2}},        // the last moves into the first slot
      {{9, 20, 9}, {2}},            // the moved record is finished too
      {{9, 9, 9, 9}, {}},           // all of them
      {{20, 30, 9}, {1, 2}},        // the last slot only shrinks the count
      {{20, 9, 9, 30, 9}, {1, 4}},  // two moves into the second slot
      {{10, 11, 12}, {1, 2, 3}},    // end_tick = currentTick is not finished
      {{}, {}},
  };
  for (const Case& c : cases) {
    EngineSetup s;
    s.world.currentTick = 10;
    for (size_t i = 0; i < c.endTicks.size(); ++i)
      *s.world.pools.showerPool.add() = meteorEnding(c.endTicks[i], static_cast<int16_t>(i + 1));
    removeFinished(s.world);
    EXPECT_EQ(idsOf(s.world.pools.showerPool), c.remaining);
    size_t removed = c.endTicks.size() - c.remaining.size();
    EXPECT_EQ(s.events("remove").size(), removed);
  }
}

TEST(Removal, EachPoolIsScannedFromItsOwnFirstSlot) {
  EngineSetup s;
  s.world.currentTick = 10;
  Pools& p = s.world.pools;
  *p.showerPool.add() = meteorEnding(20, 1);
  *p.showerPool.add() = meteorEnding(5, 2);
  *p.brightPool.add() = meteorEnding(5, 3);
  *p.brightPool.add() = meteorEnding(20, 4);
  *p.sporadicPool.add() = meteorEnding(5, 5);
  SlowObject gone, live;
  gone.active = false;
  live.active = true;
  live.x0 = 6;
  *p.slowPool.add() = gone;
  *p.slowPool.add() = live;
  removeFinished(s.world);
  EXPECT_EQ(idsOf(p.showerPool), std::vector<int>{1});
  EXPECT_EQ(idsOf(p.brightPool), std::vector<int>{4});
  EXPECT_EQ(p.sporadicPool.count(), 0);
  ASSERT_EQ(p.slowPool.count(), 1);
  EXPECT_EQ(p.slowPool[0].x0, 6);
  auto removes = s.events("remove");
  ASSERT_EQ(removes.size(), 4u);
  const char* pools[] = {"shower", "bright", "sporadic", "slow"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(field<std::string>(removes[i], "pool"), pools[i]);
}

TEST(Removal, NeverDrawnShowerOrBrightMeteorIsAnInternalError) {
  for (int pool = 0; pool < 2; ++pool) {
    EngineSetup s;
    s.world.currentTick = 10;
    Meteor m = meteorEnding(9, 1, false);
    if (pool == 0)
      *s.world.pools.showerPool.add() = m;
    else
      *s.world.pools.brightPool.add() = m;
    EXPECT_THROW(removeFinished(s.world), InternalError) << pool;
  }
}

TEST(Removal, NeverDrawnSporadicMeteorGoesWithoutAnError) {
  EngineSetup s;
  s.world.currentTick = 10;
  *s.world.pools.sporadicPool.add() = meteorEnding(9, 1, false);
  EXPECT_NO_THROW(removeFinished(s.world));
  EXPECT_EQ(s.world.pools.sporadicPool.count(), 0);
  auto removes = s.events("remove");
  ASSERT_EQ(removes.size(), 1u);
  EXPECT_FALSE(field<bool>(removes[0], "drawn"));
}

TEST(FullPool, SkipsTheCreationAndStillDrawsTheNextArrival) {
  EngineSetup s;
  s.calibrated();
  Pools& p = s.world.pools;
  for (int i = 0; i < 20; ++i) *p.sporadicPool.add() = meteorEnding(1000000, 1);
  s.world.currentTick = 99;
  p.nextShowerTick = p.nextBrightTick = p.nextSlowTick = 1000000;
  p.nextSporadicTick = 50;
  s.world.currentTick = 100;
  createArrivals(s.world);
  EXPECT_EQ(p.sporadicPool.count(), 20);
  EXPECT_GE(p.nextSporadicTick, 100);
  EXPECT_EQ(s.events("create").size(), 0u);
  EXPECT_FALSE(p.sporadicPool.add());
}

TEST(StartupSchedule, NoShowerMeteorDuringTheIdleStretch) {
  for (int16_t speed : {1, 2, 3}) {
    Options o;
    o.speed = speed;
    EngineSetup s(o);
    Pools& p = s.world.pools;
    *p.showerPool.add() = Meteor{};
    *p.slowPool.add() = SlowObject{};
    startupSchedule(s.world);
    EXPECT_EQ(
        p.showerPool.count() + p.brightPool.count() + p.sporadicPool.count() + p.slowPool.count(),
        0);
    EXPECT_EQ(p.nextShowerTick, (speed == 3 ? 667 : 2000 / speed) + 1);
    EXPECT_GE(p.nextSporadicTick, 0);
    EXPECT_GE(p.nextSlowTick, 0);
  }
}

TEST(StartupSchedule, FirstSporadicAndSlowArrivalsAverageTenSeconds) {
  double sporadic = 0, slow = 0;
  const int kSeeds = 400;
  for (int seed = 0; seed < kSeeds; ++seed) {
    EngineSetup s({}, {}, static_cast<uint64_t>(seed));
    sporadic += s.world.pools.nextSporadicTick;
    slow += s.world.pools.nextSlowTick;
  }
  // Mean 1000 ticks at speed 1; 400 draws give a standard error of 50.
  EXPECT_NEAR(sporadic / kSeeds, 1000, 200);
  EXPECT_NEAR(slow / kSeeds, 1000, 200);
}

}  // namespace
}  // namespace zerath
