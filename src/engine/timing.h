#pragma once
// The internal clock: pacing, the load-weighted delay and the calibration.
#include "engine/world.h"

namespace zerath {

// Milliseconds the pacing wait of the given tick lasts for a delay in tenths
// of a millisecond: D div 10, plus 1 when (tick mod 10) < (D mod 10).
int pacingMillis(int16_t tickDelay, int32_t tick);
// Waits as the pacing of the tick prescribes.
void pacingWait(World& world);
// tickDelay for a mean interval M between shower meteors.
int16_t loadWeightedDelay(int16_t idleDelay, int16_t loadedDelay, double meanInterval);
// Delay in tenths of a millisecond for a measurement of d hundredths.
int16_t calibrationDelay(int16_t speed, double d);
// The calibration step at the end of every calibration tick.
void calibrationStep(World& world);

}  // namespace zerath
