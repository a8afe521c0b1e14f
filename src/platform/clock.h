#pragma once
// Time as the program sees it.  The simulation never reads a clock itself:
// on the real clock waits sleep, on a virtual clock they move time on.
#include <cstdint>

namespace zerath {

struct TimeOfDay {
  int16_t hour = 0, minute = 0, second = 0, hundredth = 0;
};

struct Date {
  int year = 1970, month = 1, day = 1;
};

// A date and a time of day read together, so that they name one moment
// even when midnight falls between two readings.
struct Moment {
  Date date;
  TimeOfDay time;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay timeOfDay() = 0;
  virtual Date today() = 0;
  // Today's date and the time of day from one reading of the clock (a
  // clock that cannot read both at once reads the date first).
  virtual Moment localMoment() { return Moment{today(), timeOfDay()}; }
  // Monotonic time in microseconds since an arbitrary origin.
  virtual int64_t monotonicMicros() = 0;
  // Waits the given number of milliseconds.
  virtual void waitMillis(int ms) = 0;
  // The pacing wait at the end of an engine tick: ms as the internal clock
  // asks for it, and the tick's share of real time.  A clock that keeps real
  // time may end the wait at the tick's own deadline instead, so that neither
  // the overshoot of its sleeps nor the rounding of the delay adds up over a run.
  virtual void paceTick(int ms, int64_t /*tickMicros*/) { waitMillis(ms); }
  // The run was paused (nobody could see it): the next paceTick waits from
  // now, as after the start of a run, and no tick hurries to catch up.
  virtual void restartPacing() {}
  // A clock of simulated time moves on to the given monotonic instant (never
  // back) and returns true.  A clock of real time cannot be moved: it
  // returns false, and a caller that wants that instant waits for it.
  virtual bool advanceTo(int64_t /*micros*/) { return false; }
  // The seed for the random generator at start-up.
  virtual uint64_t randomSeed() = 0;
};

}  // namespace zerath
