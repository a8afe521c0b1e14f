// Sessions as long as the program offers: a 59-minute continuous test and
// an hour of training, on the virtual clock.  What the program holds must
// not grow with the length of the session: the live records of the sky,
// the heap and the resident memory are the same after an hour as after ten
// minutes, and the results table holds exactly the estimates typed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "robust_support.h"
#include "shell/program.h"

namespace zerath::robust {
namespace {

namespace fs = std::filesystem;
constexpr int32_t kTicksPerMinute = 6000;  // at speed 1

// What the process holds at one moment of a run.
struct Sample {
  size_t heap = 0, resident = 0;
  int showerPeak = 0, brightPeak = 0, sporadicPeak = 0, slowPeak = 0;
};

// Samples the process after the given ticks of the first run; the pool
// peaks of each sample are those since the sample before.
class MemoryWatch {
 public:
  MemoryWatch(CountingObserver& observer, std::vector<int32_t> ticks)
      : observer_(observer), ticks_(std::move(ticks)) {
    observer_.onTick = [this](int32_t run, int32_t tick) {
      // The calibration's load is no part of the session.
      if (run == 1 && tick == 1) observer_.restartPeaks();
      if (run != 1 || samples.size() >= ticks_.size() || tick != ticks_[samples.size()]) return;
      samples.push_back({heapInUse(), residentBytes(), observer_.peak("shower"),
                         observer_.peak("bright"), observer_.peak("sporadic"),
                         observer_.peak("slow")});
      observer_.restartPeaks();
    };
  }
  std::vector<Sample> samples;

  // The first sample against the last: nothing grew.
  void expectNoGrowth() const {
    ASSERT_EQ(samples.size(), ticks_.size());
    const Sample& early = samples.front();
    const Sample& late = samples.back();
    std::printf("[ memory   ] heap %zu -> %zu bytes, resident %zu -> %zu KiB%s\n", early.heap,
                late.heap, early.resident / 1024, late.resident / 1024,
                underAddressSanitizer() ? " (AddressSanitizer)" : "");
    std::printf(
        "[ pools    ] peak live records, first stretch / last stretch: shower %d/%d, "
        "bright %d/%d, sporadic %d/%d, slow %d/%d\n",
        early.showerPeak, late.showerPeak, early.brightPeak, late.brightPeak, early.sporadicPeak,
        late.sporadicPeak, early.slowPeak, late.slowPeak);
    // A few allocator pages of slack; a record or a string kept per tick or
    // per meteor would be megabytes by the end.
    EXPECT_LE(late.heap, early.heap + 64 * 1024);
    // Under AddressSanitizer freed blocks are held back in quarantine, which
    // swells the resident set on its own; the heap count above is exact.
    if (!underAddressSanitizer()) {
      EXPECT_LE(late.resident, early.resident + 1024 * 1024);
    }
    // The sky's population stays at the level of its rate: every record is
    // released, none piles up.
    EXPECT_LE(late.showerPeak, 2 * early.showerPeak + 10);
    EXPECT_LE(late.brightPeak, 20);
    EXPECT_LE(late.sporadicPeak, 20);
    EXPECT_LE(late.slowPeak, 20);
  }

 private:
  CountingObserver& observer_;
  std::vector<int32_t> ticks_;
};

class LongSession : public ScratchDir {};

TEST_F(LongSession, FiftyNineMinuteContinuousTestKeepsEveryEstimate) {
  Keys keys = toMenu('3');
  keys.text("59").enter().key(' ');
  // The estimates: the first is held back past the end of the run.
  std::vector<double> typed;
  for (int i = 1; i <= 59; ++i) {
    const double value = (i % 12) + 0.5;
    typed.push_back(value);
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", value);
    if (i == 1) keys.key(text[0], 3600);
    keys.text(i == 1 ? text + 1 : text).enter();
  }
  keys.key('0');
  LeanPlatform lp(keys);
  const fs::path file = dir / "results.txt";
  lp.console.input = {file.string()};
  MemoryWatch watch(lp.observer, {10 * kTicksPerMinute, 59 * kTicksPerMinute});

  EXPECT_EQ(runProgram(lp.platform, {}), 0);
  EXPECT_EQ(lp.observer.endHow, "quit");
  EXPECT_EQ(lp.observer.count("run_end"), 1);
  watch.expectNoGrowth();
  EXPECT_EQ(lp.observer.live("shower"), 0);
  EXPECT_EQ(lp.observer.count("result"), 59);

  const std::vector<Row> rows = resultRows(readFile(file));
  ASSERT_EQ(rows.size(), 59u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_DOUBLE_EQ(rows[i].estimated, typed[i]) << "minute " << i + 1;
    EXPECT_GT(rows[i].simulated, 0) << "minute " << i + 1;
  }
}

TEST_F(LongSession, AnHourOfTrainingHoldsNoMoreThanTenMinutes) {
  Keys keys = toMenu('1');
  keys.text("20").enter().key(' ').key(' ', 3600).text("0").enter().key('0');
  LeanPlatform lp(keys);
  MemoryWatch watch(lp.observer, {10 * kTicksPerMinute, 20 * kTicksPerMinute, 40 * kTicksPerMinute,
                                  59 * kTicksPerMinute});

  EXPECT_EQ(runProgram(lp.platform, {}), 0);
  EXPECT_EQ(lp.observer.endHow, "quit");
  EXPECT_EQ(lp.observer.accepted, (std::vector<double>{20, 0}));
  EXPECT_EQ(lp.observer.count("run_end"), 1);
  watch.expectNoGrowth();
  // Nothing outlives the run, and nothing was recorded to be saved.
  for (const char* pool : {"shower", "bright", "sporadic", "slow"})
    EXPECT_EQ(lp.observer.live(pool), 0) << pool;
  EXPECT_EQ(lp.console.output, "");
}

}  // namespace
}  // namespace zerath::robust
