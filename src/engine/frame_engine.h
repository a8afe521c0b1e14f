#pragma once
#include <string>

#include "engine/world.h"

namespace zerath {

// Thrown by the engine when a finished shower or bright meteor was never
// drawn; the main loop closes the graphics, says so, saves the results and
// ends with a non-zero status.
struct InternalError {};

// Empties the pools and sets the first arrival ticks (start-up, currentTick 0).
void startupSchedule(World& world);
// One tick of the simulated sky (the calibration step included while calibrating).
void engineTick(World& world);
// Starts a run for the current activity and performs its first tick; does
// nothing when the activity is the menu.
void startRun(World& world);
// The activity update of a continuous test: sets meanInterval from the profile.
void updateActivity(World& world);
// The clock text for hs hundredths of a second: "mm:ss:hh".
std::string clockText(int32_t hs);

}  // namespace zerath
