#pragma once
// Whole sessions of the program in this process, on the virtual clock and a
// key script, with a trace that keeps only what the arrival counts need:
// the objects created per run and pool, the tick of every shower meteor,
// the mean interval each run started with and changed to, and the rates
// that were recorded.  Keeping every field of every event would take
// hundreds of megabytes over the long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/key_script.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/virtual_clock.h"
#include "platform/posix/posix_results_files.h"
#include "shell/program.h"
#include "support/quiet_devices.h"

namespace zerath::test_support {

// Sanitized builds run several times slower: their statistical runs are
// shorter, with bounds that widen to match.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A run length in simulated seconds, cut to a tenth when sanitized.
inline int scaledSeconds(int seconds) { return kSanitized ? seconds / 10 : seconds; }

class ArrivalLog : public Observer {
 public:
  struct Run {
    int16_t activity = 0;
    double startMean = 0;
    int32_t ticks = 0;  // the tick the run ended at
    std::map<std::string, long> created;
    std::vector<int32_t> showerTicks;  // the tick of each shower meteor
    std::map<int32_t, double> meanAt;  // activity updates by tick
  };
  std::map<int32_t, Run> runs;     // by run number, 1 on
  std::map<int, double> recorded;  // simulated rate by result index

  void event(const char* name, int32_t run, int32_t tick,
             std::initializer_list<TraceField> fields) override {
    if (run == 0) return;  // the calibration
    Run& r = runs[run];
    if (std::strcmp(name, "create") == 0) {
      const std::string& pool = std::get<std::string>(fields.begin()->value);
      ++r.created[pool];
      if (pool == "shower") r.showerTicks.push_back(tick);
    } else if (std::strcmp(name, "run_start") == 0) {
      r.activity = static_cast<int16_t>(std::get<int64_t>(value(fields, "activity")));
      r.startMean = std::get<double>(value(fields, "mean_interval"));
    } else if (std::strcmp(name, "activity_update") == 0) {
      r.meanAt[tick] = std::get<double>(value(fields, "mean_interval"));
    } else if (std::strcmp(name, "run_end") == 0) {
      r.ticks = tick;
    } else if (std::strcmp(name, "result") == 0) {
      recorded[static_cast<int>(std::get<int64_t>(value(fields, "index")))] =
          std::get<double>(value(fields, "simulated"));
    }
  }

 private:
  using Value = decltype(TraceField::value);
  static const Value& value(std::initializer_list<TraceField> fields, const char* key) {
    for (const TraceField& f : fields)
      if (std::strcmp(f.key, key) == 0) return f.value;
    throw std::runtime_error(std::string("no field ") + key);
  }
};

// Runs the program with the given command-line words and key script (the
// headless tool's notation) and returns its trace.  consoleLines answer
// the console's questions (the results file name).
inline ArrivalLog runSession(const std::vector<std::string>& args, const std::string& keys,
                             uint64_t seed, std::deque<std::string> consoleLines = {}) {
  KeyScript script;
  std::string error;
  EXPECT_TRUE(parseKeyScript(keys, script, error)) << error;
  VirtualClock clock(kEveningMicros, kTestDate, seed);
  ScriptedKeyboard keyboard(clock, script.keys, script.trailingHoldMicros);
  QuietDevices devices;
  devices.console.input = std::move(consoleLines);
  ArrivalLog log;
  PosixResultsFiles files;
  Platform platform = devices.platformWith(keyboard, clock, log, SessionStore::none(), files);
  EXPECT_EQ(runProgram(platform, args), 0) << devices.console.output;
  return log;
}

// The start of every session: the welcome screen and the instructions
// screen after the calibration; the key after them is held back, since a
// second key waiting at the instructions is read by the calibration's end.
inline const char* const kPastCalibration = "Space Space +1 ";

// Whether a count is within k standard deviations of a Poisson mean.
inline ::testing::AssertionResult withinPoisson(double count, double mean, double k = 4) {
  double sd = std::sqrt(mean);
  if (std::fabs(count - mean) <= k * sd) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << count << " differs from the expected " << mean << " by "
                                       << (count - mean) / sd << " standard deviations";
}

}  // namespace zerath::test_support
