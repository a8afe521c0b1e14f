// One tick of the simulated sky, the start of a run, and the gradual change
// of activity during a continuous test.
#include "engine/frame_engine.h"

#include <algorithm>
#include <cmath>

#include "display/stars.h"
#include "engine/engine_steps.h"
#include "engine/timing.h"
#include "meteors/interval.h"

namespace zerath {

namespace {

// Every 3 simulated seconds of a continuous test.
void stepActivity(World& world) {
  if (world.activity != Activity::ContinuousRun || world.currentTick % (300 / world.options.speed) != 0) return;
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
  if (calibrating) calibrationStep(world);
  world.platform.observer.tickDone(world.run, world.currentTick);
  endOfRunTest(world, calibrating && !world.calibrating());
}

void startRun(World& world) {
  if (world.activity == Activity::Menu) return;
  ++world.run;
  double mean = world.meanInterval;
  world.tickDelay = loadWeightedDelay(world.idleDelay, world.loadedDelay, mean);
  Pools& p = world.pools;
  p.nextShowerTick = world.currentTick + randomInterval(mean, world.random);
  p.nextBrightTick =
      world.currentTick + randomInterval(brightMeanInterval(mean, world.options.r), world.random);
  world.trace("run_start", {{"activity", static_cast<int>(world.activity)},
                            {"mean_interval", world.meanInterval},
                            {"tick_delay", world.tickDelay}});
  engineTick(world);
}

// The profile holds one mean interval per minute, for the middle of the
// minute.  Each value holds for 12 s around its mark (f near a whole
// number); in between the interval moves linearly over the other 48 s.
void updateActivity(World& world) {
  double p = world.currentTick / (6000.0 / world.options.speed) + 0.5;
  double q = std::trunc(p);
  double f = p - q;
  double pp;
  if (f >= 0.9)
    pp = q + 1;
  else if (f <= 0.1)
    pp = q;
  else
    pp = q + (f - 0.5) * 1.25 + 0.5;
  const auto& profile = world.activityProfile;
  // The profile has entries up to runMinutes + 1; never read past its end.
  int k = std::clamp(static_cast<int>(std::trunc(pp)), 0, static_cast<int>(profile.size()) - 2);
  double g = std::clamp(pp - k, 0.0, 1.0);
  // Unrounded: the rate between two marks glides as smoothly as the
  // 3-second steps allow, and at a mark it is that minute's own.
  world.meanInterval = profile[static_cast<size_t>(k)] * (1 - g) + profile[static_cast<size_t>(k) + 1] * g;
}

}  // namespace zerath
