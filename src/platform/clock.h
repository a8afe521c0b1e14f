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

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay timeOfDay() = 0;
  virtual Date today() = 0;
  // Monotonic time in microseconds since an arbitrary origin.
  virtual int64_t monotonicMicros() = 0;
  // Waits the given number of milliseconds (the pacing wait of a tick).
  virtual void waitMillis(int ms) = 0;
  // The seed for the random generator at start-up.
  virtual uint64_t randomSeed() = 0;
};

}  // namespace zerath
