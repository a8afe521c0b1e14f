#pragma once
// Where the pacing wait of an engine tick ends, for clocks that keep real
// time.  Within a run every tick ends one tick after the previous one,
// whatever the work of the tick took, so the run keeps to real time even
// where the calibrated delay is off by its rounding and sleeps wake late.
// A wait of 0 outside a schedule (the calibration) does not wait, and after
// a pause (the dialogues between runs) or a stall of more than a tick (a
// suspended process, a page in the background) the schedule starts again
// from the requested wait instead of racing to catch up.
#include <cstdint>
#include <optional>

namespace zerath {

class TickSchedule {
 public:
  // now, the requested wait and the tick's period in one unit of time.
  // Returns the deadline to wait for, or nothing when the tick does not wait.
  std::optional<int64_t> next(int64_t now, int64_t requested, int64_t period) {
    const bool onSchedule = period > 0 && deadline_ && now - *deadline_ < 2 * period;
    if (!onSchedule && requested <= 0) {
      deadline_.reset();
      return std::nullopt;
    }
    deadline_ = onSchedule ? *deadline_ + period : now + requested;
    return deadline_;
  }
  // The next tick waits the requested time from its own moment (a pause).
  void restart() { deadline_.reset(); }

 private:
  std::optional<int64_t> deadline_;
};

// Which paced ticks sleep.  A window shows at most one frame per frame of
// the display, so where ticks come faster than that (100 a second, a
// display of 60 frames), a tick whose deadline lies less than a frame
// after the deadline last slept to goes on at once and the next one sleeps:
// the program wakes once per frame instead of once per tick, and every
// waking, with its cold caches, costs more than the tick's own work.  The
// frames shown are the same (the tick that goes on early was never shown by
// itself), and a tick goes on at most a frame early.  Without an interval
// every tick sleeps.
class SharedWakeUps {
 public:
  // The time between two frames of the display, in the schedule's unit.
  void setInterval(int64_t interval) { interval_ = interval; }
  // Whether the tick with this deadline sleeps to it.
  bool sleeps(int64_t deadline) {
    if (interval_ > 0 && slept_ && deadline > *slept_ && deadline - *slept_ < interval_)
      return false;
    slept_ = deadline;
    return true;
  }
  // After a pause the next tick sleeps to its deadline.
  void restart() { slept_.reset(); }

 private:
  int64_t interval_ = 0;
  std::optional<int64_t> slept_;
};

}  // namespace zerath
