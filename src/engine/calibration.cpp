// The one-time speed calibration: 20 simulated seconds empty, 20 under the
// load of one new shower meteor per tick, timed on the monotonic clock.
#include "core/rounding.h"
#include "display/screens.h"
#include "engine/engine_steps.h"
#include "engine/timing.h"
#include "meteors/interval.h"

namespace zerath {

// Times the drawing loop twice, first with no shower meteors due and then under load, and turns
// both durations into the delays that later pace the runs. While calibrating, engineTick calls
// calibrationStep after each tick's pacing wait, and calibrationPhase selects which stretch ends.
// The stamp that closes the idle stretch also opens the loaded one. Speeds 1, 2 and 3 give
// stretches of 2000, 1000 and 667 ticks.
int32_t calibrationTicks(int16_t speed) { return roundToInt(2000.0 / speed); }

namespace {

// Hundredths of a second between two monotonic stamps, truncated as a
// difference of time-of-day readings would be.
int32_t hundredthsBetween(int64_t from, int64_t to) {
  // Stamps are in microseconds, so 20,009,999 of them give 2000 hundredths.
  return static_cast<int32_t>((to - from) / 10000);
}

void startLoadedMeasurement(World& world, int32_t n) {
  // Stamped before the meteors are added, so creating them counts towards the loaded stretch.
  world.calibrationT1 = world.platform.clock.monotonicMicros();
  // The load starts with five meteors at once, first drawn on tick N + 1.
  for (int k = 0; k < 5; ++k) addShowerMeteor(world, n + 1);
  world.pools.nextShowerTick = n + randomInterval(1.0, world.random);
  world.calibrationPhase = CalibrationPhase::LoadedMeasurement;
}

void finishCalibration(World& world) {
  // Read first, so that none of the work below enters d2.
  int64_t t2 = world.platform.clock.monotonicMicros();
  world.calibrationPhase = CalibrationPhase::Calibrated;
  int32_t d1 = hundredthsBetween(world.calibrationT0, world.calibrationT1);
  int32_t d2 = hundredthsBetween(world.calibrationT1, t2);
  int16_t speed = world.options.speed;
  world.idleDelay = calibrationDelay(speed, d1);
  world.loadedDelay = calibrationDelay(speed, d2);
  world.trace("calibrated", {{"idle_delay", world.idleDelay},
                             {"loaded_delay", world.loadedDelay},
                             {"d1", d1},
                             {"d2", d2}});
  // A negative delay in either stretch ends the program here, since tooSlowVerdict throws and does
  // not return.
  if (world.idleDelay < 0 || world.loadedDelay < 0) tooSlowVerdict(world);

  emptyShowerPool(world);
  // engineTick still has steps left, so it reports this tick as tick 0.
  world.currentTick = 0;
  Raster& raster = world.raster();
  raster.clearViewPort();
  showScreen(Screen::Instructions, raster, world.platform.console);
  sayScreen(Screen::Instructions, world.platform.display);
  if (world.audience) world.audience->calibrationDone(world.startDate, world.startTime);
  waitForKey(world.platform.keyboard);
  world.activity = Activity::Menu;
}

}  // namespace

void calibrationStep(World& world) {
  int32_t n = calibrationTicks(world.options.speed);
  // True at ticks N and 2N; engineTick has already incremented currentTick, so the first call sees
  // 1.
  if (world.currentTick % n != 0) return;
  if (world.calibrationPhase == CalibrationPhase::IdleMeasurement)
    startLoadedMeasurement(world, n);
  else if (world.calibrationPhase == CalibrationPhase::LoadedMeasurement)
    finishCalibration(world);
}

void tooSlowVerdict(World& world) {
  Platform& p = world.platform;
  // The graphics close before the verdict goes to the console.
  p.display.close();
  switch (world.options.speed) {
    case 1:
      p.console.writeLine("Your computer is not able to run the simulation with full speed!");
      p.console.writeLine("Please, try \"zerath -s 2\"...");
      break;
    case 2:
      p.console.writeLine("Your computer is not able to run the simulation in this speed mode!");
      p.console.writeLine("Please, try \"zerath -s 3\" ...");
      break;
    default:
      p.console.writeLine("Your computer is too slow to run this simulation! Sorry ...");
      break;
  }
  p.console.writeLine("");
  p.console.write(kPressAnyKey);
  p.console.waitKey();
  throw ProgramExit{1, "too_slow"};
}

}  // namespace zerath
