// The end-of-run test of every tick and the end of a run.
#include <algorithm>
#include <optional>

#include "display/palette.h"
#include "engine/engine_steps.h"

namespace zerath {

const char* runEndingName(RunEnding how) {
  switch (how) {
    case RunEnding::Key: return "key";
    case RunEnding::Time: return "time";
    case RunEnding::Escape: return "escape";
  }
  return "";
}

void endRun(World& world, std::optional<RunEnding> how) {
  int32_t lastTick = world.currentTick;
  // A tone switched on at a mark must not outlive the run.
  silenceBeep(world);
  // Nor a bright meteor's flash: the screens after the run, and the next
  // runs, would keep a grey sky until another flash ended.
  if (world.sky_flash) {
    flashOff(world.raster(), world.sky_flash);
    world.trace("flash_off");
  }
  // The next run counts its ticks from 1 again: carry the remaining wait of
  // the two arrivals that a run does not schedule over to that scale.
  Pools& p = world.pools;
  p.nextSporadicTick = std::max(0.0, p.nextSporadicTick - lastTick);
  p.nextSlowTick = std::max(0.0, p.nextSlowTick - lastTick);
  if (how) {
    world.trace("run_end", {{"how", runEndingName(*how)}});
    if (world.audience) world.audience->runEnded(world.run, lastTick, *how);
  }
  emptyPools(world);
  world.currentTick = 0;
  world.raster().clearViewPort();
}

namespace {

// A continuous test ends by time, or early on Escape; other keys are
// dropped one character per tick.  Returns how it ended, if it did.
std::optional<RunEnding> continuousRunEnding(World& world) {
  double planned = world.runMinutes * 6000.0 / world.options.speed;
  if (world.currentTick >= planned) return RunEnding::Time;
  Keyboard& keyboard = world.platform.keyboard;
  if (!keyboard.keyPressed() || keyboard.readKey() != kKeyEscape) return std::nullopt;
  // The estimates due are the m:30:00 marks the clock has reached.
  world.runMinutes = (world.options.speed * world.currentTick + 3000) / 6000;
  return RunEnding::Escape;
}

}  // namespace

void endOfRunTest(World& world, bool calibrationEnded) {
  // Keys pressed while calibrating stay waiting for the instructions screen.
  if (world.calibrating()) return;
  if (world.activity == Activity::ContinuousRun) {
    if (std::optional<RunEnding> how = continuousRunEnding(world)) endRun(world, how);
    return;
  }
  Keyboard& keyboard = world.platform.keyboard;
  if (!keyboard.keyPressed()) return;
  waitForKey(keyboard);
  // A second key waiting after the instructions screen is dropped here; the
  // calibration is no run of the user's, so it reports no run end.
  endRun(world, calibrationEnded ? std::nullopt : std::optional(RunEnding::Key));
}

}  // namespace zerath
