#pragma once
// Someone besides the user who follows the program: the room of a class,
// whose participants answer on their own devices.  Alone, the program has
// none (World::audience is null) and behaves as it always did.
//
// The program tells its audience what happens, as it happens, in calls
// with typed arguments; the audience may take over two moments (the
// estimate of a single test and the storing of the results).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/test_result.h"
#include "meteors/options.h"
#include "meteors/radiant.h"
#include "platform/clock.h"

namespace zerath {

struct World;

enum class RunKind { Training, SingleTest, ContinuousTest };

enum class RunEnding { Key, Time, Escape };

// Everything that shapes a run as it starts: enough to draw the same run
// again, tick for tick and pixel for pixel, without the runs before it.
// Every run starts on a cleared sky with the whole star field and the grey
// palette (no flash), and with its pools empty.
struct RunStart {
  RunKind kind = RunKind::Training;
  int32_t run = 0;  // 1, 2, ... (0 is the calibration)
  // The generator's state before the run's first draw.
  std::array<uint64_t, 4> randomState{};
  // The generator's state the star table was drawn from at start-up (the
  // table is drawn again from it, options.num_stars stars).
  std::array<uint64_t, 4> starState{};
  // The session's options, radx and rady already in pixels, and the
  // geometry derived with them.
  Options options;
  RadiantGeometry geometry;
  // Mean ticks between two shower meteors at the start, and the ticks'
  // delay (tenths of a millisecond) with the two calibrated delays it is
  // weighted from.
  double meanInterval = 0;
  int16_t tickDelay = 0;
  int16_t idleDelay = 0;
  int16_t loadedDelay = 0;
  // The arrivals that a run does not schedule but carries over from the
  // runs before, on the run's own tick scale.
  double nextSporadicTick = 0;
  double nextSlowTick = 0;
  // Meteors per second at the start: the training's rate, the single
  // test's; for a continuous test that of its first minute.
  double rate = 0;
  // The number of the run's first entry of the results (1, 2, ...): the
  // single test's own, or the continuous test's first minute; 0 in training.
  int firstEntry = 0;
  // A continuous test: its planned minutes, the rate of each minute, and
  // the mean interval of the profile (entry 0 before the first minute, one
  // for each minute, one after the last).
  int32_t minutes = 0;
  std::vector<double> minuteRates;
  std::vector<double> profile;
  bool operator==(const RunStart&) const = default;
};

class Audience {
 public:
  virtual ~Audience() = default;

  // The welcome screen is drawn, and the program waits for its key; the
  // options are those of the whole session.
  virtual void welcomeShown(const Options& /*options*/) {}
  // The calibration is done and the instructions screen is up, waiting for
  // its key; the moment the calibration started dates the results.
  virtual void calibrationDone(const Date& /*date*/, const TimeOfDay& /*time*/) {}
  // The menu is drawn and waits for its key; then the choice (0 to 3).
  virtual void menuShown() {}
  virtual void menuChosen(int /*choice*/) {}
  // The continuous test's start screen is drawn and waits for its key (an
  // audience may tell the room there how the estimates are asked).
  virtual void continuousStartShown() {}
  // A prompt for a number is drawn and waits for its entry.
  virtual void promptShown(std::string_view /*text*/) {}
  virtual void runStarted(const RunStart& /*start*/) {}
  // Every engine tick of a run or the calibration, after its drawing and
  // waiting, before the end-of-run test.
  virtual void tickDone(int32_t /*run*/, int32_t /*tick*/) {}
  // A run of the user's ended at its last tick (the calibration reports none).
  virtual void runEnded(int32_t /*run*/, int32_t /*tick*/, RunEnding /*how*/) {}
  // A run that ended handed what it showed to entry index (1, 2, ...):
  // a single test's own, or each minute of a continuous test.
  virtual void meteorsShown(int /*index*/, const TestResult& /*result*/) {}
  // An estimate was accepted for entry index (1, 2, ...).
  virtual void estimateRecorded(int /*index*/, double /*simulated*/, double /*estimated*/) {}

  // Takes the place of the estimate prompt after single test number
  // `number` (simulated at `simulated` meteors per second), with the screen
  // cleared; returns the key that ends it (Escape: back to the menu,
  // anything else: the next test).  Nothing: the program asks as alone.
  virtual std::optional<int> collectSingleTest(World& /*world*/, int /*number*/,
                                               double /*simulated*/) {
    return std::nullopt;
  }
  // Takes the place of the results file on the quit path, with the graphics
  // surface closed; returns the exit status.  Nothing: the program writes
  // the results file as alone.
  virtual std::optional<int> storeResults() { return std::nullopt; }
};

}  // namespace zerath
