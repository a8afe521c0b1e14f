#pragma once
// One run of a program elsewhere (a trainer's, in a class), computed here
// from its description alone, tick for tick as the program computed it: the
// engine's own ticks on a world of its own.
#include <cstdint>
#include <memory>

#include "engine/audience.h"
#include "engine/world.h"
#include "platform/platform.h"
#include "shell/follow_devices.h"

namespace zerath {

// What a follower draws on, presents to and sounds on.  The observer hears
// the run's trace as the program's would.
struct FollowDevices {
  Raster& raster;
  Display& display;
  Speaker& speaker;
  Observer& observer;
};

class FollowRun {
 public:
  // Prepares the sky of the run's start on the raster (nothing presented).
  FollowRun(const RunStart& start, FollowDevices devices);
  FollowRun(const FollowRun&) = delete;
  FollowRun& operator=(const FollowRun&) = delete;

  // Computes the ticks up to `tick` (never past the run's end, once that is
  // known or reached) and presents the last one computed when asked, also
  // when it was computed before; the last tick of a continuous test, which
  // ends it, is presented always.  Returns the tick computed last.
  int32_t advance(int32_t tick, bool present);
  // Ends the run at `tick`, as the program ended it there: the ticks up to
  // it computed (the run again from its start, unseen, when this follower
  // had gone past it), the last one presented, then the run's end.  Returns
  // the tick the run ended at.
  int32_t end(int32_t tick, RunEnding how);

  // The tick computed last (0 before the first).
  int32_t tick() const { return tick_; }
  // Whether the run has ended: told so, or a continuous test by its time.
  bool ended() const { return ended_; }
  const RunStart& start() const { return start_; }

 private:
  void prepare();
  // Computes the next tick, presenting it when asked.
  void step(bool present);

  RunStart start_;
  FollowDisplay display_;
  FollowKeyboard keyboard_;
  FollowClock clock_;
  FollowSpeaker speaker_;
  SilentConsole console_;
  Platform platform_;
  std::unique_ptr<World> world_;
  int32_t tick_ = 0;
  bool ended_ = false;
};

}  // namespace zerath
