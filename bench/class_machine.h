#pragma once
// The program's side of the class benchmarks: the sky on the real clock
// with quiet devices, calibrated as at every start.
#include "display/stars.h"
#include "engine/frame_engine.h"
#include "engine/world.h"
#include "measured_real_clock.h"
#include "meteors/radiant.h"
#include "support/quiet_devices.h"
#include "tick_count_keyboard.h"

namespace zerath {

struct Machine {
  MeasuredRealClock clock;
  test_support::QuietDevices devices;
  TickCountKeyboard keyboard;
  Observer observer;
  Platform platform = devices.platformWith(keyboard, clock, observer);
};

// The calibration, as at every start, on the machine's clock and seed; the
// instructions screen's key is there at once.
inline void calibrate(Machine& m, World& w) {
  w.random.reseed(m.clock.randomSeed());
  deriveRadiantGeometry(w.options, w.geometry);
  generateStars(w.stars, w.options.num_stars, w.random, m.devices.raster);
  startupSchedule(w);
  w.calibrationT0 = m.clock.monotonicMicros();
  m.keyboard.endAfterPolls(0);
  while (w.currentTick != 0 || w.calibrationPhase != CalibrationPhase::Calibrated) engineTick(w);
}

}  // namespace zerath
