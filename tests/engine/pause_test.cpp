// A run that nobody can see pauses: the hidden time is no part of it, the
// sky says so once it is seen again, and after a key it is as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine_steps.h"
#include "engine/frame_engine.h"
#include "engine_fixture.h"

namespace zerath {
namespace {

using test_support::EngineSetup;
using Pixels = std::array<uint8_t, kScreenWidth * kScreenHeight>;

constexpr int64_t kSecond = 1'000'000;

// The pixels of a paused run: as it was hidden, during the wait, and once
// the key was read (before the next tick draws).
struct PauseRecord : Observer {
  explicit PauseRecord(Raster& r) : raster(r) {}
  void tickDone(int32_t, int32_t tick) override {
    if (pausedAt == tick && after.empty())
      after.assign(raster.pixels().begin(), raster.pixels().end());
  }
  Raster& raster;
  int32_t pausedAt = -1;
  std::vector<uint8_t> before, during, after;
};

// The run is hidden once, at the end of tick hideAt; the first key read
// after that is the one that goes on.
struct HiddenRun {
  HiddenRun(std::deque<ScriptedKey> keys, int32_t hideAt)
      : s({}, std::move(keys)), record(s.tp.raster) {
    s.calibrated();
    s.tp.display.setShownCheck([this, hideAt] {
      if (s.world.currentTick != hideAt || record.pausedAt >= 0) return true;
      record.pausedAt = hideAt;
      record.before.assign(s.tp.raster.pixels().begin(), s.tp.raster.pixels().end());
      return false;
    });
    s.tp.keyboard.setBeforeWait([this] {
      if (record.pausedAt >= 0 && record.during.empty())
        record.during.assign(s.tp.raster.pixels().begin(), s.tp.raster.pixels().end());
    });
  }
  EngineSetup s;
  PauseRecord record;
};

TEST(Pause, SentenceNamesTheSurface) {
  EXPECT_EQ(pauseSentence("page"), "Paused while the page was hidden: press a key to go on");
  EXPECT_EQ(pauseSentence("window"), "Paused while the window was hidden: press a key to go on");
}

TEST(Pause, SingleTestCountsOnlyTheShownTime) {
  // Shown 5 s, hidden 60 s (the key that goes on), shown 10 s more.
  HiddenRun h({{' ', 65 * kSecond}, {' ', 10 * kSecond}}, 500);
  World& world = h.s.world;
  world.activity = Activity::SingleTest;
  world.meanInterval = 20;  // meteors on the sky while it pauses
  const int64_t begun = h.s.tp.clock.monotonicMicros();
  startRun(world);
  while (world.currentTick != 0) engineTick(world);
  const int32_t length = h.s.events("run_end").at(0).tick;
  const int64_t elapsed = h.s.tp.clock.monotonicMicros() - begun;
  EXPECT_EQ(h.record.pausedAt, 500);
  // 100 ticks a second of the 15 s shown, none of the 60 s hidden.
  EXPECT_NEAR(length, 1500, 1);
  EXPECT_NEAR(static_cast<double>(elapsed) / kSecond, 75, 0.05);
  EXPECT_EQ(h.s.tp.observer.count("paused"), 1);
  EXPECT_EQ(h.s.tp.observer.count("resumed"), 1);
}

TEST(Pause, SentenceIsDrawnAndTheSkyRestoredPixelForPixel) {
  HiddenRun h({{' ', 20 * kSecond}, {' ', 1 * kSecond}}, 300);
  World& world = h.s.world;
  Platform p{h.s.tp.raster,  h.s.tp.display, h.s.tp.keyboard, h.s.tp.clock,
             h.s.tp.speaker, h.s.tp.console, h.record,        h.s.tp.journal};
  World watched(p);
  watched.options = world.options;
  watched.geometry = world.geometry;
  watched.stars = world.stars;
  watched.calibrationPhase = CalibrationPhase::Calibrated;
  watched.idleDelay = watched.loadedDelay = 100;
  watched.pools = world.pools;
  watched.activity = Activity::Training;
  watched.meanInterval = 5;
  h.s.tp.display.setShownCheck([&] {
    if (watched.currentTick != 300 || h.record.pausedAt >= 0) return true;
    h.record.pausedAt = 300;
    h.record.before.assign(h.s.tp.raster.pixels().begin(), h.s.tp.raster.pixels().end());
    return false;
  });
  startRun(watched);
  while (watched.currentTick != 0) engineTick(watched);

  ASSERT_FALSE(h.record.during.empty());
  ASSERT_FALSE(h.record.after.empty());
  EXPECT_TRUE(h.record.after == h.record.before);
  // The sentence is white ink on a band across the middle of the sky;
  // nothing else changed.
  int ink = 0, changedOutside = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kScreenWidth + x;
      const bool inBand = y >= 232 && y < 248;
      if (!inBand) changedOutside += h.record.during[at] != h.record.before[at];
      if (inBand) ink += h.record.during[at] == 15;
    }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(ink, 54 * 6);  // every character of the sentence has ink
  // The sky had something under the band to restore.
  EXPECT_TRUE(std::any_of(h.record.before.begin() + 232 * kScreenWidth,
                          h.record.before.begin() + 248 * kScreenWidth,
                          [](uint8_t c) { return c != 0; }));
}

TEST(Pause, ContinuousTestClockAndMarksCountOnlyTheShownTime) {
  // A one-minute continuous test hidden for 40 s at 0:10:00.
  HiddenRun h({{' ', 50 * kSecond}}, 1000);
  World& world = h.s.world;
  world.options.beep = true;
  world.activity = Activity::ContinuousRun;
  world.runMinutes = 1;
  world.activityProfile.fill(30);
  world.meanInterval = 30;
  const int64_t begun = h.s.tp.clock.monotonicMicros();
  startRun(world);
  while (world.currentTick != 0) engineTick(world);
  const int32_t length = h.s.events("run_end").at(0).tick;
  EXPECT_EQ(length, 6000);
  EXPECT_NEAR(static_cast<double>(h.s.tp.clock.monotonicMicros() - begun) / kSecond, 100, 0.05);
  const auto beeps = h.s.events("beep_on");
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0].tick, 3000);
}

}  // namespace
}  // namespace zerath
