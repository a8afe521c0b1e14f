#pragma once
// The marks of a run's clock: a continuous test is estimated at the middle
// of every simulated minute, at (m - 1):30:00 for minute m.  The clock
// counts hundredths of a simulated second (speed hundredths a tick).
#include <cstdint>

namespace zerath {

constexpr int32_t kHundredthsPerMinute = 6000;
// Where the mark falls within its minute.
constexpr int32_t kMarkHundredths = 3000;

// Ticks in one simulated minute at a speed (1, 2 or 3: a whole number).
constexpr double minuteTicks(int16_t speed) { return double{kHundredthsPerMinute} / speed; }

// Hundredths since the start of the current simulated minute.
constexpr int64_t hundredthsInMinute(int64_t hundredths) {
  return hundredths % kHundredthsPerMinute;
}

// Whether the clock stands exactly on a mark.
constexpr bool isMark(int64_t hundredths) {
  return hundredthsInMinute(hundredths) == kMarkHundredths;
}

// The number of marks the clock has reached: 0 before 0:30:00, m from the
// mark of minute m on until the next.
constexpr int64_t marksReached(int64_t hundredths) {
  return hundredths < kMarkHundredths ? 0
                                      : (hundredths - kMarkHundredths) / kHundredthsPerMinute + 1;
}

}  // namespace zerath
