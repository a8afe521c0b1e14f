#pragma once
// The whole state of one program run.  Each test builds a fresh one.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/random.h"
#include "display/stars.h"
#include "engine/audience.h"
#include "engine/meteors_shown.h"
#include "engine/pools.h"
#include "engine/test_result.h"
#include "meteors/options.h"
#include "meteors/radiant.h"
#include "platform/platform.h"

namespace zerath {

// What the user is doing; the trace writes the number.
enum class Activity : int16_t {
  // The menu is due.  Right after menu key '2' it also stands for the
  // request to start a single test.
  Menu = 0,
  // The rate prompt, or a training run.
  Training = 1,
  // A test run, or its estimate prompt.
  SingleTest = 2,
  // The continuous run, or the collection of its estimates.
  ContinuousRun = 3,
  // The duration prompt of a continuous test.
  ContinuousSetup = 4,
};

// The one-time speed calibration, counting down to Calibrated.
enum class CalibrationPhase : int16_t {
  Calibrated = 0,
  // Under the load of one new shower meteor per tick.
  LoadedMeasurement = 1,
  // With the sky empty, from start-up.
  IdleMeasurement = 2,
};

struct World {
  explicit World(Platform& p) : platform(p) {}
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Platform& platform;
  Random random;
  Options options;
  RadiantGeometry geometry;
  StarTable stars{};
  // The generator's state the star table was drawn from, so that a run can
  // be drawn elsewhere with the same stars.
  std::array<uint64_t, 4> starState{};

  // The four state variables of the main loop.
  int32_t currentTick = 0;
  CalibrationPhase calibrationPhase = CalibrationPhase::IdleMeasurement;
  Activity activity = Activity::Menu;
  int16_t testCount = 0;

  bool sky_flash = false;
  Pools pools;

  // Internal clock, in tenths of a millisecond per tick.
  int16_t tickDelay = 0;
  int16_t idleDelay = 0;
  int16_t loadedDelay = 0;
  // Monotonic time stamps of the calibration (microseconds).
  int64_t calibrationT0 = 0;
  int64_t calibrationT1 = 0;
  // The moment the calibration started: the date and time of the results block.
  TimeOfDay startTime;
  Date startDate;

  // Mean ticks between two shower meteors, a real: every rate is shown as
  // named, also those between whole numbers of ticks.
  double meanInterval = 1;
  int32_t runMinutes = 0;
  std::array<double, 62> activityProfile{};

  // Entry i (from 1) is results[i - 1]; it grows as tests are taken.
  std::vector<TestResult> results;

  // The meteors the run in progress has shown; handed to its entries when
  // it ends.
  ShownTally shown;

  // 0 during the calibration, then 1, 2, ... for each run.
  int32_t run = 0;
  // Whether the beep is sounding.
  bool beepOn = false;
  // The room that follows the program in a class; null when alone.
  Audience* audience = nullptr;

  // A run or the calibration is in progress: each pass of the main loop
  // is then one engine tick.
  bool runInProgress() const {
    return currentTick != 0 || calibrationPhase != CalibrationPhase::Calibrated;
  }
  bool calibrating() const { return calibrationPhase != CalibrationPhase::Calibrated; }

  Raster& raster() { return platform.raster; }
  void trace(const char* name, std::initializer_list<TraceField> fields = {}) {
    platform.observer.event(name, run, currentTick, fields);
  }
};

}  // namespace zerath
