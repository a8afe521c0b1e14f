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

}  // namespace zerath
