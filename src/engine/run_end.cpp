// The end-of-run test of every tick and the end of a run.
#include <algorithm>
#include <optional>

#include "core/minute_marks.h"
#include "display/palette.h"
#include "engine/engine_steps.h"

namespace zerath {

namespace {

// The counts of the run go to the entries it was shown for: a single
// test's own entry, or one entry per minute of a continuous test (the
// minutes reached, runMinutes being lowered by an early Escape).
void handOverShown(World& world, int32_t lastTick) {
  ShownTally& tally = world.shown;
  const double elapsed = lastTick * world.options.speed / 100.0;
  const size_t base = static_cast<size_t>(std::max<int>(0, world.testCount));
  if (world.activity == Activity::SingleTest && base >= 1 && base <= world.results.size()) {
    tally.run.seconds = elapsed;
    world.results[base - 1].shown = tally.run;
    if (world.audience)
      world.audience->meteorsShown(static_cast<int>(base), world.results[base - 1]);
  } else if (world.activity == Activity::ContinuousRun) {
    const int minutes = std::min<int>(world.runMinutes, ShownTally::kMinutes);
    for (int i = 0; i < minutes && base + static_cast<size_t>(i) < world.results.size(); ++i) {
      TestResult& entry = world.results[base + static_cast<size_t>(i)];
      const size_t at = static_cast<size_t>(i);
      const double mark = 60.0 * i + 30;
      entry.minute = i + 1;
      entry.shown = tally.minute[at];
      entry.shown.seconds = overlapSeconds(60.0 * i, 60.0 * (i + 1), elapsed);
      entry.nearMark = tally.nearMark[at];
      entry.nearMark.seconds =
          overlapSeconds(mark - kMarkWindowSeconds, mark + kMarkWindowSeconds, elapsed);
      if (world.audience) world.audience->meteorsShown(static_cast<int>(base) + i + 1, entry);
    }
  }
  tally.clear();
}

}  // namespace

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
  handOverShown(world, lastTick);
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
  double planned = world.runMinutes * minuteTicks(world.options.speed);
  if (world.currentTick >= planned) return RunEnding::Time;
  Keyboard& keyboard = world.platform.keyboard;
  if (!keyboard.keyPressed() || keyboard.readKey() != kKeyEscape) return std::nullopt;
  // The estimates due are the m:30:00 marks the clock has reached.
  world.runMinutes =
      static_cast<int32_t>(marksReached(int64_t{world.options.speed} * world.currentTick));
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
