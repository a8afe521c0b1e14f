#pragma once
// The machine's clocks: local time of day and date, a monotonic clock, and
// a millisecond wait that sleeps to absolute deadlines and carries its own
// overshoot over to the next wait, so that small errors do not add up.
#include <optional>

#include "core/tick_schedule.h"
#include "platform/clock.h"

namespace zerath {

// A date and a time of day read together (clock.h).
using LocalTime = Moment;

// The local date and time of day (in the time zone of TZ, or the system's)
// of an instant of the real-time clock: seconds since 1970-01-01 UTC and
// nanoseconds into that second.
LocalTime localTimeAt(int64_t unixSeconds, int64_t nanos);

class RealClock : public Clock {
 public:
  // seed: the random seed to hand out instead of one from the system's
  // random source (a fixed sky for tests); every other reading is the
  // machine's.
  explicit RealClock(std::optional<uint64_t> seed = std::nullopt);
  TimeOfDay timeOfDay() override;
  Date today() override;
  Moment localMoment() override;
  int64_t monotonicMicros() override;
  void waitMillis(int ms) override;
  void paceTick(int ms, int64_t tickMicros) override;
  void restartPacing() override {
    schedule_.restart();
    wakeUps_.restart();
  }
  // Ticks closer together than this share a wake-up (SharedWakeUps): the
  // time between two frames of the display the program shows.
  void setFrameInterval(int64_t micros) { wakeUps_.setInterval(micros * 1000); }
  uint64_t randomSeed() override;

 private:
  std::optional<uint64_t> seed_;
  int64_t carriedOvershootNanos_ = 0;
  TickSchedule schedule_;  // in monotonic nanoseconds
  SharedWakeUps wakeUps_;
};

}  // namespace zerath
