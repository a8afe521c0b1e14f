#pragma once
// The browser's clocks: performance.now() as the monotonic clock, the local
// date and time of the browser, and waits that sleep to absolute deadlines
// so that the browser's coarse timers do not add up.
#include <optional>

#include "core/tick_schedule.h"
#include "platform/clock.h"

namespace zerath {

class WebClock : public Clock {
 public:
  // seed: the random seed to hand out instead of one taken from the clock.
  explicit WebClock(std::optional<uint64_t> seed = std::nullopt);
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
  uint64_t randomSeed() override;

 private:
  void sleepUntil(int64_t deadlineMicros);
  void yieldIfFrameDue();
  std::optional<uint64_t> seed_;
  TickSchedule schedule_;  // in monotonic microseconds
  SharedWakeUps wakeUps_;  // once per frame of the page
  int64_t carriedOvershootMicros_ = 0;
  int64_t lastYieldMicros_ = 0;
};

}  // namespace zerath
