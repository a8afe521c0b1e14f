// What the program tells an audience, in the order it happens: a whole
// session of training, a single test and a continuous test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "shell/program.h"
#include "support/test_platform.h"

namespace zerath {
namespace {

using test_support::TestPlatform;

constexpr int64_t kSecond = 1000000;

ScriptedKey key(int code, int64_t hold = 0) { return {code, hold}; }

// Writes each call down as a line; takes the results over with status 0.
class RecordingAudience : public Audience {
 public:
  std::vector<std::string> calls;
  std::vector<RunStart> starts;
  std::vector<int32_t> endTicks;
  int32_t lastTick = 0;
  int ticks = 0;

  void welcomeShown(const Options& o) override { calls.push_back("welcome s" + num(o.speed)); }
  void calibrationDone(const Date& d, const TimeOfDay&) override {
    calls.push_back("calibrated " + num(d.year));
  }
  void menuShown() override { calls.push_back("menu"); }
  void menuChosen(int choice) override { calls.push_back("chosen " + num(choice)); }
  void promptShown(std::string_view text) override {
    calls.push_back("prompt " + std::string(text.substr(0, 6)));
  }
  void runStarted(const RunStart& start) override {
    starts.push_back(start);
    calls.push_back("start " + num(static_cast<int>(start.kind)) + " run " + num(start.run));
  }
  void tickDone(int32_t, int32_t tick) override {
    ++ticks;
    lastTick = tick;
  }
  void runEnded(int32_t run, int32_t tick, RunEnding how) override {
    endTicks.push_back(tick);
    calls.push_back("end run " + num(run) + " how " + num(static_cast<int>(how)));
  }
  void estimateRecorded(int index, double, double estimated) override {
    calls.push_back("estimate " + num(index) + " = " + num(static_cast<int>(estimated)));
  }
  std::optional<int> storeResults() override {
    calls.push_back("store");
    return 0;
  }

 private:
  static std::string num(long v) { return std::to_string(v); }
};

TEST(Audience, HearsEveryStepOfASessionInOrder) {
  std::deque<ScriptedKey> keys = {
      key(' '), key(' ', kSecond), key('1', kSecond),
      // training at 2 a second, stopped by a key, then left
      key('2'), key(kKeyEnter), key(' '), key(' ', 2 * kSecond), key('0', kSecond), key(kKeyEnter),
      // a single test, estimated as 7, then Escape
      key('2'), key(' '), key(' ', 2 * kSecond), key('7', kSecond), key(kKeyEnter), key(kKeyEscape),
      // a continuous test of one minute, estimated as 3
      key('3'), key('1'), key(kKeyEnter), key(' '), key('3', 70 * kSecond), key(kKeyEnter),
      key('0')};
  TestPlatform tp(std::move(keys));
  RecordingAudience audience;
  EXPECT_EQ(runProgram(tp.platform, {}, &audience), 0);

  const std::vector<std::string> expected = {"welcome s1",
                                             "calibrated 2026",
                                             "menu",
                                             "chosen 1",
                                             "prompt Number",  // the rate
                                             "start 0 run 1",
                                             "end run 1 how 0",
                                             "prompt Number",
                                             "menu",
                                             "chosen 2",
                                             "start 1 run 2",
                                             "end run 2 how 0",
                                             "prompt Number",
                                             "estimate 1 = 7",
                                             "menu",
                                             "chosen 3",
                                             "prompt How ma",
                                             "start 2 run 3",
                                             "end run 3 how 1",
                                             "prompt Number",
                                             "estimate 2 = 3",
                                             "menu",
                                             "chosen 0",
                                             "store"};
  EXPECT_EQ(audience.calls, expected);

  ASSERT_EQ(audience.starts.size(), 3u);
  const RunStart& training = audience.starts[0];
  EXPECT_NEAR(training.rate, 2.0, 0.01);
  EXPECT_EQ(training.firstEntry, 0);
  EXPECT_EQ(training.options.speed, 1);

  const RunStart& single = audience.starts[1];
  EXPECT_EQ(single.firstEntry, 1);
  EXPECT_GT(single.rate, 0);
  EXPECT_NE(single.randomState, training.randomState);

  const RunStart& continuous = audience.starts[2];
  EXPECT_EQ(continuous.firstEntry, 2);
  ASSERT_EQ(continuous.minuteRates.size(), 1u);
  EXPECT_EQ(continuous.rate, continuous.minuteRates[0]);
  EXPECT_EQ(continuous.profile.size(), 3u);
  // A continuous test of one minute ends by time at its 6000th tick.
  EXPECT_EQ(audience.endTicks.back(), 6000);
  EXPECT_GT(audience.ticks, 6000);
}

// Without an audience, the take-overs fall back to the program's own
// prompt and results file: the default audience takes nothing over.
TEST(Audience, TheDefaultTakesNothingOver) {
  Audience quiet;
  TestPlatform tp({key(' '), key(' ', kSecond), key('2', kSecond), key(' '), key(' ', kSecond),
                   key('5', kSecond), key(kKeyEnter), key(kKeyEscape), key('0')});
  EXPECT_EQ(runProgram(tp.platform, {}, &quiet), 0);
  EXPECT_EQ(tp.observer.count("prompt"), 1);
  EXPECT_EQ(tp.observer.count("results_written"), 1);
}

}  // namespace
}  // namespace zerath
