#pragma once
// Another clock with the random seed fixed (--seed on the real clock).
#include "platform/clock.h"

namespace zerath {

class FixedSeedClock : public Clock {
 public:
  FixedSeedClock(Clock& inner, uint64_t seed) : inner_(inner), seed_(seed) {}
  TimeOfDay timeOfDay() override { return inner_.timeOfDay(); }
  Date today() override { return inner_.today(); }
  int64_t monotonicMicros() override { return inner_.monotonicMicros(); }
  void waitMillis(int ms) override { inner_.waitMillis(ms); }
  uint64_t randomSeed() override { return seed_; }

 private:
  Clock& inner_;
  uint64_t seed_;
};

}  // namespace zerath
