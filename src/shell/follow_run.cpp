#include "shell/follow_run.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/minute_marks.h"
#include "display/palette.h"
#include "display/stars.h"
#include "engine/frame_engine.h"

namespace zerath {

namespace {

Activity activityOf(RunKind kind) {
  switch (kind) {
    case RunKind::Training: return Activity::Training;
    case RunKind::SingleTest: return Activity::SingleTest;
    case RunKind::ContinuousTest: return Activity::ContinuousRun;
  }
  return Activity::Training;
}

// The key that ends a run of this kind the way it ended elsewhere: a
// continuous test ends early only on Escape, the others on any key.
int endingKey(RunKind kind, RunEnding how) {
  return how == RunEnding::Escape || kind == RunKind::ContinuousTest ? kKeyEscape : ' ';
}

// The sky every run starts on: the grey palette without a flash, a cleared
// screen and the whole star field, drawn from the table the program drew at
// start-up from the same generator state.
void drawStartingSky(World& world) {
  Raster& raster = world.raster();
  loadGreyPalette(raster);
  Random starRandom;
  starRandom.restore(world.starState);
  generateStars(world.stars, world.options.num_stars, starRandom, raster);
  raster.clearViewPort();
  drawAllStars(world.stars, world.options.num_stars, raster);
}

// The last tick the run can have: a continuous test ends by its time at the
// latest; the others end when told.
int32_t lastPossibleTick(const RunStart& start) {
  if (start.kind != RunKind::ContinuousTest) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::ceil(start.minutes * minuteTicks(start.options.speed)));
}

}  // namespace

FollowRun::FollowRun(const RunStart& start, FollowDevices devices)
    : start_(start),
      display_(devices.display),
      speaker_(devices.speaker),
      platform_{devices.raster, display_, keyboard_, clock_, speaker_, console_, devices.observer} {
  prepare();
}

// A world as the program's stood just before it started this run.
void FollowRun::prepare() {
  world_ = std::make_unique<World>(platform_);
  World& w = *world_;
  keyboard_.watch(w.currentTick);
  w.options = start_.options;
  w.geometry = start_.geometry;
  w.starState = start_.starState;
  w.random.restore(start_.randomState);
  w.calibrationPhase = CalibrationPhase::Calibrated;
  w.activity = activityOf(start_.kind);
  w.run = start_.run - 1;  // startRun counts it
  w.meanInterval = start_.meanInterval;
  w.tickDelay = start_.tickDelay;
  w.idleDelay = start_.idleDelay;
  w.loadedDelay = start_.loadedDelay;
  w.pools.nextSporadicTick = start_.nextSporadicTick;
  w.pools.nextSlowTick = start_.nextSlowTick;
  w.runMinutes = start_.minutes;
  const size_t profileLength = std::min(start_.profile.size(), w.activityProfile.size());
  std::copy_n(start_.profile.begin(), profileLength, w.activityProfile.begin());
  drawStartingSky(w);
  tick_ = 0;
  ended_ = false;
}

void FollowRun::step(bool present) {
  World& w = *world_;
  display_.arm(present);
  if (tick_ == 0)
    startRun(w);
  else
    engineTick(w);
  display_.arm(false);
  ++tick_;
  // The run ended in this tick when the engine counts from 0 again.
  if (w.currentTick == 0) ended_ = true;
}

int32_t FollowRun::advance(int32_t tick, bool present) {
  if (ended_) return tick_;
  const int32_t target = std::min(tick, lastPossibleTick(start_));
  if (target <= tick_) {
    // Nothing new: the tick computed last is shown again.
    if (present && tick_ > 0) display_.presentNow();
  } else {
    // The last tick of a continuous test is shown whenever it is computed:
    // it is the run's last picture, and no end will come to show it.
    const int32_t last = lastPossibleTick(start_);
    while (!ended_ && tick_ < target) step((present && tick_ + 1 == target) || tick_ + 1 == last);
  }
  speaker_.sync();
  return tick_;
}

// The end of a run is the last step of its last tick, so a follower that
// has computed that tick without the end (or beyond it) computes the run
// again up to it: the run is the same every time, and computing is cheap.
int32_t FollowRun::end(int32_t tick, RunEnding how) {
  tick = std::max(tick, 1);
  if (ended_ && tick_ == tick) return tick_;
  if (tick_ >= tick || ended_) prepare();
  keyboard_.pressAt(tick, endingKey(start_.kind, how));
  advance(tick - 1, false);
  if (!ended_) step(true);
  ended_ = true;
  speaker_.sync();
  return tick_;
}

}  // namespace zerath
