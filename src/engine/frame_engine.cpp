// One tick of the simulated sky, the start of a run, and the gradual change
// of activity during a continuous test.
#include "engine/frame_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "core/minute_marks.h"
#include "display/stars.h"
#include "engine/engine_steps.h"
#include "engine/timing.h"
#include "meteors/interval.h"

namespace zerath {

namespace {

// Every 3 simulated seconds of a continuous test.
void stepActivity(World& world) {
  if (world.activity != Activity::ContinuousRun) return;
  if (world.currentTick % (300 / world.options.speed) != 0) return;
  updateActivity(world);
  world.tickDelay = loadWeightedDelay(world.idleDelay, world.loadedDelay, world.meanInterval);
  world.trace("activity_update", {{"mean_interval", world.meanInterval}});
}

// Meteors erase by painting colour 0, stars included; one star a tick
// comes back, so each is whole again within num_stars ticks.
void repairStar(World& world) {
  int n = world.options.num_stars;
  if (n > 0) drawStar(world.stars, world.currentTick % n + 1, world.raster());
}

double entryRate(const World& world, int entry) {
  const size_t at = static_cast<size_t>(entry - 1);
  return entry > 0 && at < world.results.size() ? world.results[at].simulated : 0;
}

// The run as it starts, for the audience.
RunStart describeRun(const World& world, const std::array<uint64_t, 4>& randomState) {
  RunStart start;
  start.run = world.run;
  start.randomState = randomState;
  start.starState = world.starState;
  start.options = world.options;
  start.geometry = world.geometry;
  start.meanInterval = world.meanInterval;
  start.tickDelay = world.tickDelay;
  start.idleDelay = world.idleDelay;
  start.loadedDelay = world.loadedDelay;
  start.nextSporadicTick = world.pools.nextSporadicTick;
  start.nextSlowTick = world.pools.nextSlowTick;
  if (world.activity == Activity::Training) {
    start.kind = RunKind::Training;
    start.rate = 100.0 / (world.options.speed * world.meanInterval);
  } else if (world.activity == Activity::SingleTest) {
    start.kind = RunKind::SingleTest;
    start.firstEntry = world.testCount;
    start.rate = entryRate(world, start.firstEntry);
  } else {
    start.kind = RunKind::ContinuousTest;
    start.firstEntry = world.testCount + 1;
    start.minutes = world.runMinutes;
    for (int i = 0; i < world.runMinutes; ++i)
      start.minuteRates.push_back(entryRate(world, start.firstEntry + i));
    const size_t profileLength =
        std::min(world.activityProfile.size(), static_cast<size_t>(world.runMinutes) + 2);
    start.profile.assign(
        world.activityProfile.begin(),
        world.activityProfile.begin() + static_cast<std::ptrdiff_t>(profileLength));
    start.rate = start.minuteRates.empty() ? 0 : start.minuteRates.front();
  }
  return start;
}

}  // namespace

void engineTick(World& world) {
  ++world.currentTick;
  stepActivity(world);
  drawClock(world);
  updateBeep(world);
  createArrivals(world);
  drawObjects(world);
  repairStar(world);
  removeFinished(world);
  world.platform.display.present();
  pacingWait(world);
  const bool calibrating = world.calibrating();
  if (calibrating)
    calibrationStep(world);
  else
    pauseWhileHidden(world);
  world.platform.observer.tickDone(world.run, world.currentTick);
  if (world.audience) world.audience->tickDone(world.run, world.currentTick);
  endOfRunTest(world, calibrating && !world.calibrating());
}

void startRun(World& world) {
  if (world.activity == Activity::Menu) return;
  ++world.run;
  world.shown.clear();
  const std::array<uint64_t, 4> randomState = world.random.state();
  double mean = world.meanInterval;
  world.tickDelay = loadWeightedDelay(world.idleDelay, world.loadedDelay, mean);
  Pools& p = world.pools;
  p.nextShowerTick = world.currentTick + randomInterval(mean, world.random);
  p.nextBrightTick =
      world.currentTick + randomInterval(brightMeanInterval(mean, world.options.r), world.random);
  world.trace("run_start", {{"activity", static_cast<int>(world.activity)},
                            {"mean_interval", world.meanInterval},
                            {"tick_delay", world.tickDelay}});
  if (world.audience) world.audience->runStarted(describeRun(world, randomState));
  engineTick(world);
}

// The profile holds one mean interval per minute, for the middle of the
// minute.  Each value holds for 12 s around its mark; in between the
// interval moves linearly over the other 48 s, from one mark's value to
// the next.
void updateActivity(World& world) {
  // Within this part of a minute on either side of a mark the interval
  // holds: 6 s.
  constexpr double kHeldAfterMark = 0.1;
  constexpr double kHeldBeforeMark = 0.9;
  // The other 0.8 of a minute stretched to a whole profile step.
  constexpr double kGlideStretch = 1.25;
  // Minutes since the start, shifted by half a minute so that the mark of
  // minute m, at (m - 1):30:00, falls on the whole number m, its entry of
  // the profile.
  const double position = world.currentTick / minuteTicks(world.options.speed) + 0.5;
  const double lastMark = std::trunc(position);
  const double sinceMark = position - lastMark;
  double profilePosition;
  if (sinceMark >= kHeldBeforeMark)
    profilePosition = lastMark + 1;
  else if (sinceMark <= kHeldAfterMark)
    profilePosition = lastMark;
  else
    profilePosition = lastMark + (sinceMark - 0.5) * kGlideStretch + 0.5;
  const auto& profile = world.activityProfile;
  // The profile has entries up to runMinutes + 1; never read past its end.
  const int entry = std::clamp(static_cast<int>(std::trunc(profilePosition)), 0,
                               static_cast<int>(profile.size()) - 2);
  const double towardsNext = std::clamp(profilePosition - entry, 0.0, 1.0);
  const size_t at = static_cast<size_t>(entry);
  // Unrounded: the rate between two marks glides as smoothly as the
  // 3-second steps allow, and at a mark it is that minute's own.
  world.meanInterval = profile[at] * (1 - towardsNext) + profile[at + 1] * towardsNext;
}

}  // namespace zerath
