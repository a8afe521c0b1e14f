#pragma once
// The real clock, with the real time spent inside its pacing waits added
// up, so that a run's real time splits into the work of the ticks and the
// waits.
#include <chrono>

#include "platform/posix/real_clock.h"

namespace zerath {

class MeasuredRealClock : public RealClock {
 public:
  void paceTick(int ms, int64_t tickMicros) override {
    auto start = std::chrono::steady_clock::now();
    RealClock::paceTick(ms, tickMicros);
    waited += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double waited = 0;
};

}  // namespace zerath
