#pragma once
// A clock that starts at a given time of day and advances only by waits.
#include <cstdint>

#include "platform/clock.h"

namespace zerath {

class VirtualClock : public Clock {
 public:
  // startMicrosOfDay: the time of day at which the clock starts.
  explicit VirtualClock(int64_t startMicrosOfDay = 0, Date date = {}, uint64_t seed = 1)
      : startOfDay_(startMicrosOfDay), date_(date), seed_(seed) {}
  TimeOfDay timeOfDay() override;
  // The start date, moved on by every midnight the clock has passed.
  Date today() override;
  int64_t monotonicMicros() override { return now_; }
  void waitMillis(int ms) override {
    if (ms > 0) now_ += int64_t{ms} * 1000;
  }
  uint64_t randomSeed() override { return seed_; }
  bool advanceTo(int64_t micros) override {
    if (micros > now_) now_ = micros;
    return true;
  }
  void advanceBy(int64_t micros) { now_ += micros; }

 private:
  int64_t startOfDay_;
  Date date_;
  uint64_t seed_;
  int64_t now_ = 0;
};

}  // namespace zerath
