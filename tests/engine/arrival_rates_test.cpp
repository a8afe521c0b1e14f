// The sky shows the rate the program names and records: shower meteors
// counted in whole traced sessions against rate x simulated time.  The
// arrivals form a Poisson process, so a count's variance is its mean; the
// long runs count 160 000 meteors or more, where four standard deviations
// are under 1 % of the count.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

#include "arrival_log.h"
#include "engine/engine_steps.h"
#include "engine/frame_engine.h"
#include "engine_fixture.h"

namespace zerath {
namespace {

using test_support::ArrivalLog;
using test_support::kPastCalibration;
using test_support::runSession;
using test_support::scaledSeconds;
using test_support::TestPlatform;
using test_support::withinPoisson;
using test_support::withNeverKey;

struct TrainingCase {
  const char* rate;  // as typed
  int speed;
  int seconds;  // simulated
};

void PrintTo(const TrainingCase& c, std::ostream* os) {
  *os << c.rate << " per second at speed " << c.speed;
}

ArrivalLog trainingSession(const TrainingCase& c, int seconds, uint64_t seed) {
  std::string keys = std::string(kPastCalibration) + "1 \"" + c.rate + "\" Enter Space +" +
                     std::to_string(seconds) + " Space 0 Enter 0";
  return runSession({"-s", std::to_string(c.speed)}, keys, seed);
}

class TrainingRate : public ::testing::TestWithParam<TrainingCase> {};

TEST_P(TrainingRate, ShowerMeteorsMatchTheRateTyped) {
  const TrainingCase& c = GetParam();
  int seconds = scaledSeconds(c.seconds);
  ArrivalLog log = trainingSession(c, seconds, 20261222);
  ASSERT_EQ(log.runs.size(), 1u);
  const ArrivalLog::Run& run = log.runs.at(1);
  // The key comes in the first tick that ends at or after the hold.
  ASSERT_EQ(run.ticks, (seconds * 100 + c.speed - 1) / c.speed);
  double rate = std::stod(c.rate);
  EXPECT_DOUBLE_EQ(run.startMean, 100 / rate / c.speed);
  double simulatedSeconds = run.ticks * c.speed / 100.0;
  EXPECT_TRUE(
      withinPoisson(static_cast<double>(run.created.at("shower")), rate * simulatedSeconds));
}

// The old whole-tick arrivals showed 73.6, 73.6, 45.5, 45.5, 24.3, 36.7
// and 24.3 per second for the first seven.  The lowest rate runs as long
// as is affordable.
INSTANTIATE_TEST_SUITE_P(Rates, TrainingRate,
                         ::testing::Values(TrainingCase{"99.9", 1, 1650},
                                           TrainingCase{"67", 1, 2400}, TrainingCase{"60", 1, 2700},
                                           TrainingCase{"40", 1, 4000}, TrainingCase{"28", 1, 5750},
                                           TrainingCase{"41", 2, 3950}, TrainingCase{"50", 2, 3250},
                                           TrainingCase{"33.33", 3, 4850},
                                           TrainingCase{"0.7", 1, 12000}));

// At a mean of one tick the creations of a tick are the arrivals of one
// tick's time: Poisson with mean 1, several in a tick when they are due.
TEST(ArrivalsPerTick, FollowThePoissonDistributionAtAMeanOfOneTick) {
  int seconds = scaledSeconds(1000);
  ArrivalLog log = trainingSession({"100", 1, seconds}, seconds, 99);
  const ArrivalLog::Run& run = log.runs.at(1);
  ASSERT_EQ(run.ticks, seconds * 100);
  std::vector<int> perTick(static_cast<size_t>(run.ticks) + 1, 0);
  for (int32_t t : run.showerTicks) {
    ASSERT_GE(t, 1);
    ++perTick[static_cast<size_t>(t)];
  }
  // Ticks with 0, 1, ..., 5 and 6 or more creations.
  std::array<double, 7> observed{};
  for (size_t t = 1; t < perTick.size(); ++t)
    ++observed[std::min<size_t>(static_cast<size_t>(perTick[t]), 6)];
  double chi = 0, below = 0, p = std::exp(-1.0);
  for (int k = 0; k < 7; ++k) {
    double probability = k < 6 ? p : 1 - below;
    double expected = run.ticks * probability;
    chi += (observed[k] - expected) * (observed[k] - expected) / expected;
    below += p;
    p /= k + 1;
  }
  // The 0.1 % point of chi-square with 6 degrees of freedom.
  EXPECT_LT(chi, 22.46) << "ticks with 0..6+: " << observed[0] << " " << observed[1] << " "
                        << observed[2] << " " << observed[3] << " " << observed[4] << " "
                        << observed[5] << " " << observed[6];
}

// Bright meteors, sporadic meteors and slow objects over many short runs
// of the engine itself, only their arrivals computed: the first two kinds
// are rare, so only millions of ticks give counts worth judging.  The
// short runs also carry the sporadic and slow waits over from run to run.
TEST(OtherArrivals, BrightSporadicAndSlowObjectsArriveAtTheirMeans) {
  Options o;
  o.speed = 3;
  o.r = 1.5;
  o.num_stars = 0;
  TestPlatform tp(withNeverKey({}));
  ArrivalLog log;
  Platform platform{tp.raster,  tp.display, tp.keyboard,          tp.clock, tp.speaker,
                    tp.console, log,        SessionStore::none(), tp.files};
  World world(platform);
  world.random.reseed(5);
  world.options = o;
  deriveRadiantGeometry(world.options, world.geometry);
  world.calibrationPhase = CalibrationPhase::Calibrated;
  world.idleDelay = world.loadedDelay = 300;
  startupSchedule(world);
  world.activity = Activity::Training;
  world.meanInterval = 1.21;
  const int runs = test_support::kSanitized ? 6000 : 60000, ticksPerRun = 997;
  for (int k = 0; k < runs; ++k) {
    startRun(world);
    // No shower meteors: they would only cost time here.
    world.pools.nextShowerTick = std::numeric_limits<double>::infinity();
    emptyPools(world);
    while (world.currentTick < ticksPerRun) {
      ++world.currentTick;
      createArrivals(world);
      emptyPools(world);
    }
    endRun(world, RunEnding::Key);
  }
  long bright = 0, sporadic = 0, slow = 0;
  for (auto& [number, run] : log.runs) {
    bright += run.created["bright"];
    sporadic += run.created["sporadic"];
    slow += run.created["slow"];
  }
  double ticks = static_cast<double>(runs) * ticksPerRun;
  // sqrt(1.21) x 1000 x 1.5 = 1650 ticks between bright meteors; one
  // sporadic meteor and one slow object a simulated minute, 2000 ticks.
  EXPECT_TRUE(withinPoisson(static_cast<double>(bright), ticks / 1650));
  EXPECT_TRUE(withinPoisson(static_cast<double>(sporadic), ticks / 2000));
  EXPECT_TRUE(withinPoisson(static_cast<double>(slow), ticks / 2000));
}

}  // namespace
}  // namespace zerath
