// Runs through the frame engine: arrivals, the life of a record, the clock,
// the beep, the continuous test and the end of a run.
#include "engine/frame_engine.h"

#include <gtest/gtest.h>

#include <map>

#include "display/text.h"
#include "engine/engine_steps.h"
#include "engine/timing.h"
#include "engine_fixture.h"

namespace zerath {
namespace {

using test_support::EngineSetup;
using test_support::field;

// A key due after the given number of simulated milliseconds of waiting.
std::deque<ScriptedKey> keyAfterMillis(int code, int64_t ms) { return {{code, ms * 1000}}; }

TEST(Arrivals, EveryArrivalDueByTheEndOfATickIsCreatedInIt) {
  EngineSetup s;
  s.calibrated();
  s.world.activity = Activity::Training;
  s.world.meanInterval = 1;
  Pools& p = s.world.pools;
  p.nextBrightTick = p.nextSporadicTick = p.nextSlowTick = 1 << 30;
  p.nextShowerTick = 0.5;
  int several = 0;
  for (int t = 1; t <= 400; ++t) {
    s.world.currentTick = t;
    int before = p.showerPool.count();
    // The arrivals of tick t are those of times t - 1 < a <= t.
    double first = p.nextShowerTick;
    ASSERT_GT(first, t - 1);
    createArrivals(s.world);
    int made = p.showerPool.count() - before;
    EXPECT_EQ(made > 0, first <= t) << t;
    EXPECT_GT(p.nextShowerTick, t);
    for (int i = before; i < p.showerPool.count(); ++i) EXPECT_EQ(p.showerPool[i].start_tick, t);
    several += made > 1;
  }
  // At a mean of one tick, a tick holds two or more arrivals 26 % of the time.
  EXPECT_GT(several, 60);
}

TEST(Records, DrawnFromCreationThroughEndTickPlusOneThenRemoved) {
  EngineSetup s({}, keyAfterMillis('k', 30000));
  s.calibrated();
  // Which ticks each shower meteor was in its pool after the removal step.
  std::map<std::pair<int32_t, double>, int> lastSeen;  // by start tick and direction
  class Watcher : public Observer {
   public:
    explicit Watcher(std::map<std::pair<int32_t, double>, int>& seen) : seen_(seen) {}
    void tickDone(int32_t, int32_t tick) override {
      for (const Meteor& m : world->pools.showerPool) seen_[{m.start_tick, m.angle}] = tick;
    }
    void event(const char* name, int32_t run, int32_t tick,
               std::initializer_list<TraceField> fields) override {
      rec.event(name, run, tick, fields);
    }
    test_support::RecordingObserver rec;
    World* world = nullptr;

   private:
    std::map<std::pair<int32_t, double>, int>& seen_;
  } watcher(lastSeen);
  Platform platform{s.tp.raster,  s.tp.display, s.tp.keyboard, s.tp.clock,
                    s.tp.speaker, s.tp.console, watcher};
  World world(platform);
  watcher.world = &world;
  world.options = s.world.options;
  world.geometry = s.world.geometry;
  world.calibrationPhase = CalibrationPhase::Calibrated;
  world.idleDelay = world.loadedDelay = 100;
  startupSchedule(world);
  world.activity = Activity::Training;
  world.meanInterval = 5;
  startRun(world);
  while (world.currentTick != 0) engineTick(world);
  int checked = 0;
  int32_t runEnd = 0;
  for (const auto& e : watcher.rec.events)
    if (e.name == "run_end") runEnd = e.tick;
  ASSERT_GT(runEnd, 1000);
  for (const auto& e : watcher.rec.events) {
    if (e.name != "remove" || field<std::string>(e, "pool") != "shower" || e.tick == runEnd)
      continue;
    int32_t start = static_cast<int32_t>(field<int64_t>(e, "start_tick"));
    int32_t end = static_cast<int32_t>(field<int64_t>(e, "end_tick"));
    EXPECT_EQ(e.tick, end + 1);
    EXPECT_TRUE(field<bool>(e, "drawn"));
    // Still in the pool when end_tick was over, gone after end_tick + 1.
    EXPECT_EQ((lastSeen[{start, field<double>(e, "angle")}]), end) << start;
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(Clock, TextHasTwoDigitsEachAndMinutesUnlimited) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "00:00:00"},       {1, "00:00:01"},
      {6530, "01:05:30"},    {3999, "00:39:99"},
      {4002, "00:40:02"},    {359999, "59:59:99"},
      {600000, "100:00:00"}, {6000 * 59 + 3000, "59:30:00"},
  };
  for (const auto& [hs, text] : cases) EXPECT_EQ(clockText(hs), text) << hs;
}

TEST(Clock, FirstTickOfARunShowsOneTickOfSimulatedTime) {
  const std::pair<int16_t, const char*> cases[] = {
      {1, "00:00:01"}, {2, "00:00:02"}, {3, "00:00:03"}};
  for (const auto& [speed, text] : cases) {
    Options o;
    o.speed = speed;
    o.num_stars = 0;
    EngineSetup s(o, test_support::typed({'k'}));
    s.calibrated();
    // Something under the clock is wiped before the text is drawn.
    s.tp.raster.setColor(7);
    s.tp.raster.line(10, 473, 73, 473);
    s.world.activity = Activity::Training;
    s.world.meanInterval = 30000;
    startRun(s.world);
    EXPECT_EQ(s.world.currentTick, 0);  // the key ended the run after its first tick
    Raster expected;
    expected.setColor(15);
    drawText(expected, 10, 470, text);
    // The run's end clears the screen; redraw the first tick to compare.
    s.world.currentTick = 0;
    s.world.activity = Activity::Training;
    ++s.world.currentTick;
    s.tp.raster.setColor(7);
    s.tp.raster.line(10, 473, 73, 473);
    drawClock(s.world);
    for (int y = 470; y <= 477; ++y)
      for (int x = 10; x <= 73; ++x)
        ASSERT_EQ(s.tp.raster.getPixel(x, y), expected.getPixel(x, y))
            << text << " " << x << "," << y;
  }
}

TEST(Clock, NoClockWhenSwitchedOff) {
  Options o;
  o.show_clock = false;
  o.num_stars = 0;
  EngineSetup s(o);
  s.world.currentTick = 1;
  drawClock(s.world);
  for (int y = 470; y <= 477; ++y)
    for (int x = 10; x <= 73; ++x) ASSERT_EQ(s.tp.raster.getPixel(x, y), 0);
}

// A continuous test of the given minutes on a flat profile.
void setUpContinuous(EngineSetup& s, int32_t minutes, double interval = 200) {
  s.calibrated(100 * s.world.options.speed, 50 * s.world.options.speed);
  s.world.runMinutes = minutes;
  s.world.activityProfile.fill(interval);
  s.world.activity = Activity::ContinuousRun;
  s.world.meanInterval = interval;
}

TEST(Beep, LastsTenThreeAndOneTicksAtTheMarks) {
  const std::pair<int16_t, int> cases[] = {{1, 10}, {2, 3}, {3, 1}};
  for (const auto& [speed, length] : cases) {
    Options o;
    o.speed = speed;
    o.beep = true;
    EngineSetup s(o);
    setUpContinuous(s, 2);
    startRun(s.world);
    while (s.world.currentTick != 0) engineTick(s.world);
    auto on = s.events("beep_on"), off = s.events("beep_off");
    ASSERT_EQ(on.size(), 2u) << speed;
    ASSERT_EQ(off.size(), 2u) << speed;
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(speed * on[k].tick, 3000 + 6000 * k);
      EXPECT_EQ(off[k].tick - on[k].tick, length) << speed;
    }
    EXPECT_EQ(s.tp.speaker.frequency, 0);
  }
}

TEST(Beep, ToneDoesNotOutliveARunEndedAtTheMark) {
  Options o;
  o.beep = true;
  // Escape at 00:30:00: the tone is on, and the run ends in the same tick.
  EngineSetup s(o, keyAfterMillis(kKeyEscape, 29995));
  setUpContinuous(s, 3);
  startRun(s.world);
  while (s.world.currentTick != 0) engineTick(s.world);
  ASSERT_EQ(s.events("run_end").at(0).tick, 3000);
  ASSERT_EQ(s.events("beep_on").size(), 1u);
  ASSERT_EQ(s.events("beep_off").size(), 1u);
  EXPECT_EQ(s.events("beep_off")[0].tick, 3000);
  EXPECT_EQ(s.tp.speaker.frequency, 0);
  EXPECT_FALSE(s.world.beepOn);
  EXPECT_EQ(s.world.runMinutes, 1);
}

TEST(ContinuousTest, ActivityFollowsTheProfileEveryThreeSeconds) {
  EngineSetup s;
  setUpContinuous(s, 2);
  s.world.activityProfile[0] = 40;
  s.world.activityProfile[1] = 100;
  s.world.activityProfile[2] = 201;
  s.world.activityProfile[3] = 50;
  s.world.meanInterval = 40;
  startRun(s.world);
  while (s.world.currentTick != 0) engineTick(s.world);
  std::map<int32_t, double> updates;
  for (const auto& e : s.events("activity_update"))
    updates[e.tick] = field<double>(e, "mean_interval");
  ASSERT_EQ(updates.size(), 40u);  // ticks 300, 600, ..., 12000
  EXPECT_EQ(updates.begin()->first, 300);
  // p = 0.55 moves to 0.5625 of the way from entry 0 to entry 1, unrounded.
  EXPECT_DOUBLE_EQ(updates[300], 73.75);      // 40 x 0.4375 + 100 x 0.5625
  EXPECT_EQ(updates[3000], 100);              // the mark of minute 1
  EXPECT_EQ(updates[2400], 100);              // held from 0:24 ...
  EXPECT_EQ(updates[3600], 100);              // ... to 0:36
  EXPECT_DOUBLE_EQ(updates[4500], 118.9375);  // 0:45: 0.1875 of the way to entry 2
  EXPECT_DOUBLE_EQ(updates[6000], 150.5);
  EXPECT_EQ(updates[9000], 201);
  EXPECT_DOUBLE_EQ(updates[12000], 125.5);  // halfway to entry 3
  // The time ended the run on the tick at which the clock read 2:00:00.
  auto end = s.events("run_end");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].tick, 12000);
  EXPECT_EQ(field<std::string>(end[0], "how"), "time");
  EXPECT_EQ(s.world.runMinutes, 2);
  // The delay followed the interval: loaded 50, idle 100.
  EXPECT_EQ(s.world.tickDelay, loadWeightedDelay(100, 50, 125.5));
}

TEST(ContinuousTest, OtherKeysAreIgnoredAndEscapeCountsTheMarksReached) {
  struct Case {
    int16_t speed;
    int64_t escapeAtHundredths;  // simulated time at which Escape is due
    int32_t minutesLeft;
  };
  const Case cases[] = {{1, 2000, 0}, {1, 2999, 0}, {2, 13000, 2}, {3, 3000, 1}};
  for (const Case& c : cases) {
    Options o;
    o.speed = c.speed;
    // Each tick waits its simulated time: 'x' and an extended key are read at
    // 6 s, one character a tick, and Escape is due at the given moment.
    int64_t afterThree = 6000 + 20 * c.speed;
    std::deque<ScriptedKey> keys = {{'x', 6000 * 1000},
                                    {0, 0},
                                    {75, 0},
                                    {kKeyEscape, (c.escapeAtHundredths * 10 - afterThree) * 1000}};
    EngineSetup s(o, keys);
    setUpContinuous(s, 5);
    s.world.idleDelay = s.world.loadedDelay = static_cast<int16_t>(100 * c.speed);
    startRun(s.world);
    while (s.world.currentTick != 0) engineTick(s.world);
    auto end = s.events("run_end");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(field<std::string>(end[0], "how"), "escape");
    EXPECT_EQ(c.speed * end[0].tick, c.escapeAtHundredths);
    EXPECT_EQ(s.world.runMinutes, c.minutesLeft) << c.escapeAtHundredths;
  }
}

TEST(EndOfRun, KeyEndsATrainingRunAndEverythingIsReleased) {
  // An extended key: both of its characters are read by the end of the run.
  EngineSetup s({}, {{0, 20000 * 1000}, {72, 0}});
  s.calibrated();
  s.runToEnd(Activity::Training, 2);
  auto end = s.events("run_end");
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(field<std::string>(end[0], "how"), "key");
  EXPECT_EQ(s.tp.keyboard.waits(), 2);
  EXPECT_EQ(s.world.currentTick, 0);
  EXPECT_EQ(s.world.activity, Activity::Training);
  const Pools& p = s.world.pools;
  EXPECT_EQ(
      p.showerPool.count() + p.brightPool.count() + p.sporadicPool.count() + p.slowPool.count(), 0);
  EXPECT_EQ(s.events("create").size(), s.events("remove").size());
  for (uint8_t px : s.tp.raster.pixels()) ASSERT_EQ(px, 0);
  // 20 s of waits of 10 ms: 2000 ticks.
  EXPECT_EQ(end[0].tick, 2000);
}

TEST(EndOfRun, SporadicAndSlowArrivalsCarryTheirRemainingWaitOver) {
  EngineSetup s({}, {{'k', 10000 * 1000}, {'k', 10000 * 1000}});
  s.calibrated();
  s.world.pools.nextSporadicTick = 5000;
  s.world.pools.nextSlowTick = 1800;
  s.runToEnd(Activity::Training, 100);
  int32_t T = s.events("run_end").at(0).tick;
  ASSERT_EQ(T, 1000);
  EXPECT_EQ(s.world.pools.nextSporadicTick, 4000);
  EXPECT_EQ(s.world.pools.nextSlowTick, 800);
  // Never below 0: one already due stays due for the next run's first tick.
  s.world.pools.nextSlowTick = 400;
  s.world.meanInterval = 100;
  startRun(s.world);
  // The slow object of tick 400 was created; the next one was drawn then.
  while (s.world.currentTick != 0) engineTick(s.world);
  EXPECT_GE(s.world.pools.nextSlowTick, 0);
  EXPECT_EQ(s.world.pools.nextSporadicTick, 3000);
}

TEST(EndOfRun, AFlashStillOnIsSwitchedOff) {
  EngineSetup s;
  s.calibrated();
  s.world.activity = Activity::Training;
  s.world.run = 1;
  s.world.meanInterval = 1000;
  Pools& p = s.world.pools;
  p.nextShowerTick = p.nextSporadicTick = p.nextSlowTick = 1 << 30;
  p.nextBrightTick = 1;
  while (!s.world.sky_flash && s.world.currentTick < 1000) engineTick(s.world);
  ASSERT_TRUE(s.world.sky_flash);
  ASSERT_EQ(s.tp.raster.shownColour(0), (Rgb6{2, 2, 2}));
  int32_t last = s.world.currentTick;
  endRun(s.world, RunEnding::Key);
  EXPECT_FALSE(s.world.sky_flash);
  EXPECT_EQ(s.tp.raster.shownColour(0), (Rgb6{0, 0, 0}));
  // Traced like any flash's end, in the run's last tick.
  auto on = s.events("flash_on"), off = s.events("flash_off");
  ASSERT_EQ(off.size(), on.size());
  EXPECT_EQ(off.back().tick, last);
}

TEST(StartRun, NothingForActivityZeroAndARunCounterOtherwise) {
  EngineSetup s({}, keyAfterMillis('k', 0));
  s.calibrated(100, 60);
  s.world.activity = Activity::Menu;
  startRun(s.world);
  EXPECT_EQ(s.world.run, 0);
  EXPECT_EQ(s.tp.display.presents(), 0);
  s.world.activity = Activity::SingleTest;
  s.world.meanInterval = 100;
  startRun(s.world);
  EXPECT_EQ(s.world.run, 1);
  auto start = s.events("run_start");
  ASSERT_EQ(start.size(), 1u);
  EXPECT_EQ(start[0].run, 1);
  EXPECT_EQ(start[0].tick, 0);
  EXPECT_EQ(field<int64_t>(start[0], "activity"), 2);
  EXPECT_EQ(field<int64_t>(start[0], "tick_delay"), 100);  // 60 + round(0.99 * 40)
  // The first tick was performed, and the waiting key ended the run.
  EXPECT_EQ(s.events("run_end").at(0).tick, 1);
}

}  // namespace
}  // namespace zerath
