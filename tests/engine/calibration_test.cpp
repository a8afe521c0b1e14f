// The calibration from start-up to the instructions screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

namespace zerath {
namespace {

using test_support::EngineSetup;
using test_support::field;

TEST(Calibration, MachineThatTakesNoTimeWaitsAWholeTick) {
  for (int16_t speed : {1, 2, 3}) {
    Options o;
    o.speed = speed;
    EngineSetup s(o, test_support::typed({' '}));
    s.calibrate();
    EXPECT_EQ(s.world.idleDelay, 100 * speed);
    EXPECT_EQ(s.world.loadedDelay, 100 * speed);
    EXPECT_EQ(s.world.calibrationPhase, CalibrationPhase::Calibrated);
    EXPECT_EQ(s.world.currentTick, 0);
    EXPECT_EQ(s.world.activity, Activity::Menu);
    EXPECT_EQ(s.world.tickDelay, 0);
    EXPECT_EQ(s.world.pools.showerPool.count(), 0);
    // The instructions screen waited for the one key.
    EXPECT_EQ(s.tp.keyboard.waits(), 1);
    auto cal = s.events("calibrated");
    ASSERT_EQ(cal.size(), 1u);
    int32_t n = speed == 3 ? 667 : 2000 / speed;
    EXPECT_EQ(cal[0].tick, 2 * n);
    EXPECT_EQ(cal[0].run, 0);
    EXPECT_EQ(field<int64_t>(cal[0], "d1"), 0);
    EXPECT_EQ(field<int64_t>(cal[0], "idle_delay"), 100 * speed);
    // The surface is presented once a tick.
    EXPECT_EQ(s.tp.display.presents(), 2 * n);
  }
}

TEST(Calibration, OnlyShowerMeteorsAndOnlyAfterTheIdleStretch) {
  EngineSetup s({}, test_support::typed({' '}));
  s.calibrate();
  auto creates = s.events("create");
  ASSERT_GT(creates.size(), 500u);
  for (const auto& e : creates) {
    EXPECT_EQ(field<std::string>(e, "pool"), "shower");
    EXPECT_GE(e.tick, 2000);
  }
  // The load starts with five meteors at the end of tick N, due on N + 1.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(creates[k].tick, 2000);
    EXPECT_EQ(field<int64_t>(creates[k], "start_tick"), 2001);
    EXPECT_FALSE(field<bool>(creates[k], "drawn"));
  }
  // Mean interval 1 over the 2000 ticks of the loaded stretch: a Poisson
  // count of mean 2000 (4 standard deviations are 179).
  EXPECT_NEAR(static_cast<double>(creates.size()), 5 + 2000, 4 * std::sqrt(2000.0));
  // Every meteor still live at the end is released with the shower pool.
  EXPECT_EQ(s.events("remove").size(), creates.size());
}

TEST(Calibration, KeysWaitForTheInstructionsAndASecondOneIsDropped) {
  EngineSetup s({}, test_support::typed({'a', 'b'}));
  s.calibrate();
  // 'a' dismissed the instructions; 'b' was read by the end-of-run test.
  EXPECT_EQ(s.tp.keyboard.waits(), 2);
  EXPECT_EQ(s.world.currentTick, 0);
  EXPECT_EQ(s.world.activity, Activity::Menu);
  EXPECT_EQ(s.events("run_end").size(), 0u);
}

// A machine whose ticks take a fixed time each: every present moves the
// virtual clock on.
class SlowDisplay : public HeadlessDisplay {
 public:
  SlowDisplay(VirtualClock& clock, int64_t microsPerTick)
      : clock_(clock), perTick_(microsPerTick) {}
  void present() override {
    HeadlessDisplay::present();
    clock_.advanceBy(perTick_);
  }

 private:
  VirtualClock& clock_;
  int64_t perTick_;
};

struct Verdict {
  int16_t speed;
  const char* lines;
};

TEST(Calibration, TooSlowMachineIsToldItsVerdictAndEndsWithStatusOne) {
  const Verdict verdicts[] = {
      {1,
       "Your computer is not able to run the simulation with full speed!\n"
       "Please, try \"zerath -s 2\"...\n"},
      {2,
       "Your computer is not able to run the simulation in this speed mode!\n"
       "Please, try \"zerath -s 3\" ...\n"},
      {3, "Your computer is too slow to run this simulation! Sorry ...\n"},
  };
  for (const Verdict& v : verdicts) {
    Options o;
    o.speed = v.speed;
    test_support::TestPlatform tp(test_support::withNeverKey({}));
    // 5 % slower than real time.
    SlowDisplay display(tp.clock, 10500 * v.speed);
    std::string why;
    ASSERT_TRUE(display.open(why));
    Platform platform{tp.raster,  display,    tp.keyboard, tp.clock,
                      tp.speaker, tp.console, tp.observer};
    World world(platform);
    world.options = o;
    deriveRadiantGeometry(world.options, world.geometry);
    startupSchedule(world);
    world.calibrationT0 = tp.clock.monotonicMicros();
    try {
      while (world.runInProgress()) engineTick(world);
      ADD_FAILURE() << "no verdict at speed " << v.speed;
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.status, 1);
      EXPECT_EQ(e.how, "too_slow");
    }
    EXPECT_FALSE(display.isOpen());
    EXPECT_EQ(tp.console.output, std::string(v.lines) + "\nPress any key to continue! ");
    EXPECT_EQ(tp.console.keyWaits, 1);
    ASSERT_EQ(tp.observer.count("calibrated"), 1);
    // 2000 / speed ticks of 10.5 x speed ms: 21 s measured.
    for (const auto& e : tp.observer.events)
      if (e.name == "calibrated") {
        EXPECT_NEAR(static_cast<double>(field<int64_t>(e, "d1")), 2100, 2);
        EXPECT_LT(field<int64_t>(e, "idle_delay"), 0);
      }
  }
}

TEST(Calibration, JustFastEnoughIsAccepted) {
  // Exactly 10 ms a tick at speed 1: 2000 hundredths, a delay of 0.
  test_support::TestPlatform tp(test_support::withNeverKey(test_support::typed({' '})));
  SlowDisplay display(tp.clock, 10000);
  Platform platform{tp.raster, display, tp.keyboard, tp.clock, tp.speaker, tp.console, tp.observer};
  World world(platform);
  deriveRadiantGeometry(world.options, world.geometry);
  startupSchedule(world);
  world.calibrationT0 = tp.clock.monotonicMicros();
  while (world.runInProgress()) engineTick(world);
  EXPECT_EQ(world.idleDelay, 0);
  EXPECT_EQ(world.loadedDelay, 0);
  EXPECT_EQ(tp.console.output, "");
}

}  // namespace
}  // namespace zerath
