// The heaviest meteor load the program can meet: a new shower meteor every
// tick with v 10 (slow, so long durations), dur 5 and r 1 (long trails,
// many bright classes) in speed mode 1.  Each iteration is one tick of the
// sky: create, draw every live meteor, drop the finished ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/raster.h"
#include "meteors/meteor.h"

namespace zerath {
namespace {

struct HeavySky {
  Options options;
  RadiantGeometry geometry;
  Random random{2026};
  Raster raster;
  std::vector<Meteor> live;
  int32_t tick = 0;

  HeavySky() {
    options.v = 10;
    options.dur = 5;
    options.r = 1;
    options.speed = 1;
    deriveRadiantGeometry(options, geometry);
    live.reserve(2000);
  }
  void step() {
    ++tick;
    Meteor m;
    m.start_tick = tick;
    createMeteor(MeteorOrigin::Shower, m, options, geometry, random);
    live.push_back(m);
    for (Meteor& meteor : live) drawMeteor(meteor, tick, raster);
    std::erase_if(live, [&](const Meteor& meteor) { return tick > meteor.end_tick; });
  }
};

void BM_HeaviestMeteorLoad(benchmark::State& state) {
  HeavySky sky;
  // Long enough for the oldest meteors of the steady state to finish.
  for (int i = 0; i < 3000; ++i) sky.step();
  double liveSum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    sky.step();
    liveSum += static_cast<double>(sky.live.size());
  }
  benchmark::DoNotOptimize(sky.raster.pixels().data());
  state.counters["live_meteors"] = benchmark::Counter(liveSum, benchmark::Counter::kAvgIterations);
  // The share of the 10 ms a tick lasts in speed mode 1, in per cent.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["percent_of_10ms"] =
      100.0 * seconds / static_cast<double>(state.iterations()) / 0.010;
}
BENCHMARK(BM_HeaviestMeteorLoad);

}  // namespace
}  // namespace zerath

BENCHMARK_MAIN();
