// Real time against simulated time: calibrates the engine on this machine's
// real clock, then runs 30 simulated seconds of training at a low and at the
// highest rate with real waits, and reports real seconds per simulated
// second (1.000 is exact).  Takes about a minute.
//
//   build/bench/realtime_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <memory>

#include "display/stars.h"
#include "engine/frame_engine.h"
#include "engine/world.h"
#include "measured_real_clock.h"
#include "meteors/radiant.h"
#include "platform/headless/virtual_clock.h"
#include "platform/posix/real_clock.h"
#include "support/quiet_devices.h"
#include "tick_count_keyboard.h"

namespace zerath {
namespace {

template <typename ClockType>
struct BenchEngine {
  ClockType clock;
  test_support::QuietDevices devices;
  TickCountKeyboard keyboard;
  Observer observer;
  Platform platform = devices.platformWith(keyboard, clock, observer);
  World world{platform};

  BenchEngine() {
    world.random.reseed(clock.randomSeed());
    deriveRadiantGeometry(world.options, world.geometry);
    generateStars(world.stars, world.options.num_stars, world.random, devices.raster);
    startupSchedule(world);
    world.calibrationT0 = clock.monotonicMicros();
    while (world.runInProgress()) engineTick(world);
  }

  // Real seconds that a training run of the given simulated seconds took.
  double trainingRun(int16_t meanInterval, int simulatedSeconds) {
    int ticks = simulatedSeconds * 100 / world.options.speed;
    world.activity = Activity::Training;
    world.meanInterval = meanInterval;
    keyboard.endAfterPolls(ticks);
    auto start = std::chrono::steady_clock::now();
    startRun(world);
    while (world.currentTick != 0) engineTick(world);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

using RealTimeEngine = BenchEngine<MeasuredRealClock>;

RealTimeEngine& engine() {
  static RealTimeEngine e;
  return e;
}

void BM_RealSecondsPerSimulatedSecond(benchmark::State& state) {
  auto meanInterval = static_cast<int16_t>(state.range(0));
  constexpr int kSimulatedSeconds = 30;
  RealTimeEngine& e = engine();
  double ratio = 0, work = 0;
  for (auto _ : state) {
    e.clock.waited = 0;
    double real = e.trainingRun(meanInterval, kSimulatedSeconds);
    state.SetIterationTime(real);
    ratio = real / kSimulatedSeconds;
    double ticks = kSimulatedSeconds * 100.0 / e.world.options.speed;
    work = (real - e.clock.waited) / ticks * 1e6;
  }
  state.counters["real_per_sim"] = ratio;
  state.counters["work_us_per_tick"] = work;
  state.counters["tick_delay"] = e.world.tickDelay;
  state.counters["idle_delay"] = e.world.idleDelay;
  state.counters["loaded_delay"] = e.world.loadedDelay;
}

// 0.1 meteors a second (mean interval 1000 ticks) and 100 a second (1 tick).
BENCHMARK(BM_RealSecondsPerSimulatedSecond)
    ->Arg(1000)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The work of one tick at the highest rate, without the waits: what the
// loaded delay has to leave room for.
void BM_TickWorkAtHighestRate(benchmark::State& state) {
  BenchEngine<VirtualClock> e;
  e.world.activity = Activity::Training;
  e.world.meanInterval = 1;
  e.keyboard.endAfterPolls(INT_MAX);
  startRun(e.world);
  // Let the sky fill up to its steady load first.
  for (int i = 0; i < 500; ++i) engineTick(e.world);
  for (auto _ : state) engineTick(e.world);
  state.counters["live_showers"] = e.world.pools.showerPool.count();
}
BENCHMARK(BM_TickWorkAtHighestRate)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zerath

BENCHMARK_MAIN();
