#pragma once
// A keyboard for benchmarks: no key during the calibration; a key for the
// instructions screen; during a run, a key after a given number of polls
// (one poll a tick), which ends the run after that many ticks.
#include <climits>

#include "platform/keyboard.h"

namespace zerath {

class TickCountKeyboard : public Keyboard {
 public:
  void endAfterPolls(int polls) {
    polls_ = 0;
    limit_ = polls;
  }
  bool keyPressed() override { return ++polls_ >= limit_; }
  int readKey() override {
    limit_ = INT_MAX;
    return ' ';
  }

 private:
  int polls_ = 0;
  int limit_ = INT_MAX;
};

}  // namespace zerath
