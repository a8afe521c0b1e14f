#pragma once
// The steps of one engine tick, by subject: calibration.cpp, arrivals.cpp
// (creation and drawing), pools.cpp (removal), clock_display.cpp (clock and
// beep), record_trace.cpp, run_end.cpp.  Only the engine's own files and its
// tests include this.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/world.h"

namespace zerath {

// Ticks in one measurement stretch of the calibration: 20 simulated seconds.
int32_t calibrationTicks(int16_t speed);
// Mean interval between bright meteors for a mean shower interval M.
double brightMeanInterval(double meanInterval, double r);

// Arrivals of the tick: every object due by its end, pool by pool, shower first.
void createArrivals(World& world);
// Draws every live object for the current tick, pool by pool in slot order.
void drawObjects(World& world);
// The removal scan of every pool, shower, bright, sporadic, slow.
void removeFinished(World& world);
// Releases every record of every pool (the end of a run).
void emptyPools(World& world);
void emptyShowerPool(World& world);

// Adds a shower meteor that starts at startTick, filled by createMeteor.
// Returns false (and creates nothing) when the pool is full.
bool addShowerMeteor(World& world, int32_t startTick);

// The clock in the lower left corner, when show_clock is set.
void drawClock(World& world);
// The 1000 Hz tone at every m:30:00 mark of a continuous test.
void updateBeep(World& world);
// Switches a sounding tone off (the end of a run).
void silenceBeep(World& world);

// Trace events of one record, with the pool's name.
void traceMeteor(World& world, const char* event, const char* pool, const Meteor& m);
void traceSlowObject(World& world, const char* event, const SlowObject& o);

// Ends the run: pools emptied, arrival ticks carried over, screen cleared.
// how is told to the trace and the audience (nothing: the calibration,
// which reports no run end).
void endRun(World& world, std::optional<RunEnding> how);
// The ending's name in the trace.
const char* runEndingName(RunEnding how);
// The last step of a tick: ends the run on a key, Escape or the planned
// length.  calibrationEnded: this tick finished the calibration.
void endOfRunTest(World& world, bool calibrationEnded);

// The end of a tick of a run: when the display is not shown, the run waits
// with the pause sentence on the sky for a key, then goes on with the sky as
// it was and its pacing started afresh.
void pauseWhileHidden(World& world);
// "Paused while the <surface> was hidden: press a key to go on".
std::string pauseSentence(const char* surface);

// The too-slow verdict: text mode, the verdict lines, a key, exit status 1.
[[noreturn]] void tooSlowVerdict(World& world);

}  // namespace zerath
