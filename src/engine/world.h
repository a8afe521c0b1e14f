#pragma once
// The whole state of one program run.  Each test builds a fresh one.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/random.h"
#include "display/stars.h"
#include "engine/pools.h"
#include "engine/test_result.h"
#include "meteors/options.h"
#include "meteors/radiant.h"
#include "platform/platform.h"

namespace zerath {

struct World {
  explicit World(Platform& p) : platform(p) {}
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Platform& platform;
  Random random;
  Options options;
  RadiantGeometry geometry;
  StarTable stars{};

  // The four state variables of the main loop.
  int32_t currentTick = 0;
  int16_t calibrationPhase = 2;
  int16_t activity = 0;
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
  TimeOfDay startTime;

  // Mean ticks between two shower meteors, a real: every rate is shown as
  // named, also those between whole numbers of ticks.
  double meanInterval = 1;
  int32_t runMinutes = 0;
  std::array<double, 62> activityProfile{};

  // Entry i (from 1) is results[i - 1]; it grows as tests are taken.
  std::vector<TestResult> results;

  // 0 during the calibration, then 1, 2, ... for each run.
  int32_t run = 0;
  // Whether the beep is sounding.
  bool beepOn = false;

  Raster& raster() { return platform.raster; }
  void trace(const char* name, std::initializer_list<TraceField> fields = {}) {
    platform.observer.event(name, run, currentTick, fields);
  }
};

}  // namespace zerath
