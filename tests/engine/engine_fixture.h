#pragma once
// A fresh World on the test platform, set up as the start-up leaves it,
// with helpers to calibrate and to run whole runs.
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <memory>
#include <string>

#include "display/stars.h"
#include "engine/frame_engine.h"
#include "engine/world.h"
#include "meteors/radiant.h"
#include "support/test_platform.h"

namespace zerath::test_support {

// A key that never becomes due: keeps the script from running out (which
// would be a quit request) while a test wants no key at all.
constexpr int64_t kNever = int64_t{1} << 50;

inline std::deque<ScriptedKey> withNeverKey(std::deque<ScriptedKey> keys) {
  keys.push_back({'z', kNever});
  return keys;
}

struct EngineSetup {
  explicit EngineSetup(Options o = {}, std::deque<ScriptedKey> keys = {}, uint64_t seed = 7)
      : tp(withNeverKey(std::move(keys))), world(tp.platform) {
    world.random.reseed(seed);
    world.options = o;
    deriveRadiantGeometry(world.options, world.geometry);
    if (world.options.num_stars > 0)
      generateStars(world.stars, world.options.num_stars, world.random, tp.raster);
    startupSchedule(world);
    world.calibrationT0 = tp.clock.monotonicMicros();
  }

  // The main loop's loop head, while the calibration lasts.
  void calibrate() {
    while (world.runInProgress()) engineTick(world);
  }

  // Skips the calibration with the given delays (tenths of a millisecond).
  void calibrated(int16_t idle = 100, int16_t loaded = 100) {
    world.calibrationPhase = CalibrationPhase::Calibrated;
    world.idleDelay = idle;
    world.loadedDelay = loaded;
  }

  // Starts a run of the given activity and ticks until it ends.
  void runToEnd(Activity activity, int16_t meanInterval) {
    world.activity = activity;
    world.meanInterval = meanInterval;
    startRun(world);
    while (world.currentTick != 0) engineTick(world);
  }

  // Events of the given name, in order.
  std::vector<RecordingObserver::Event> events(const std::string& name) const {
    std::vector<RecordingObserver::Event> out;
    for (const auto& e : tp.observer.events)
      if (e.name == name) out.push_back(e);
    return out;
  }

  TestPlatform tp;
  World world;
};

// The value of a field of a recorded event.
template <typename T>
T field(const RecordingObserver::Event& e, const std::string& key) {
  for (const auto& f : e.fields)
    if (key == f.key) {
      if (const T* v = std::get_if<T>(&f.value)) return *v;
      ADD_FAILURE() << "field " << key << " of " << e.name << " has another type";
      return T{};
    }
  ADD_FAILURE() << "event " << e.name << " has no field " << key;
  return T{};
}

}  // namespace zerath::test_support
