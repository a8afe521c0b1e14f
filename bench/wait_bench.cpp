// How late RealClock::waitMillis wakes up on this machine: the mean and the
// largest overshoot of single waits, and the drift of a run of waits (which
// the carried overshoot should keep near zero).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "platform/posix/real_clock.h"

namespace {

void BM_WaitMillis(benchmark::State& state) {
  zerath::RealClock clock;
  const int ms = static_cast<int>(state.range(0));
  double sum = 0, worst = 0;
  int64_t count = 0;
  const int64_t start = clock.monotonicMicros();
  for (auto _ : state) {
    const int64_t before = clock.monotonicMicros();
    clock.waitMillis(ms);
    const double over = static_cast<double>(clock.monotonicMicros() - before - ms * 1000);
    sum += over;
    worst = std::max(worst, over);
    ++count;
  }
  const double drift = static_cast<double>(clock.monotonicMicros() - start - count * ms * 1000);
  state.counters["mean_over_us"] = sum / static_cast<double>(count);
  state.counters["max_over_us"] = worst;
  state.counters["drift_per_wait_us"] = drift / static_cast<double>(count);
}
BENCHMARK(BM_WaitMillis)->DenseRange(1, 10)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
