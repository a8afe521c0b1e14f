/*
 * Replays a list of key codes against a clock. A key falls due its hold time after the previous
 * key was read, or after construction for the first one. The polling test and the blocking read
 * share that due time, and once the keys and the trailing hold are used up, both end in a
 * QuitRequest.
 */
#include "platform/headless/scripted_keyboard.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace zerath {

ScriptedKeyboard::ScriptedKeyboard(Clock& clock, std::deque<ScriptedKey> keys,
                                   int64_t trailingHoldMicros)
    : clock_(clock),
      keys_(std::move(keys)),
      trailingHold_(trailingHoldMicros),
      lastRead_(clock.monotonicMicros()) {}

int64_t ScriptedKeyboard::dueAt() const {
  return lastRead_ + (keys_.empty() ? trailingHold_ : keys_.front().holdMicros);
}

void ScriptedKeyboard::throwIfQuitAsked() const {
  if (quitCheck_ && quitCheck_()) throw QuitRequest{nobodyToAsk_ && nobodyToAsk_()};
}

bool ScriptedKeyboard::keyPressed() {
  throwIfQuitAsked();
  bool due = clock_.monotonicMicros() >= dueAt();
  if (keys_.empty()) {
    if (due) throw QuitRequest{};
    return false;
  }
  return due;
}

void ScriptedKeyboard::sleepUntil(int64_t micros) {
  // A clock that can jump, such as VirtualClock, is finished here; otherwise the loop sleeps.
  if (clock_.advanceTo(micros)) return;
  // Short slices, so that a quit signal ends even a long hold promptly.
  constexpr int64_t kSliceMicros = 50000;
  for (int64_t left; (left = micros - clock_.monotonicMicros()) > 0;) {
    throwIfQuitAsked();
    std::this_thread::sleep_for(std::chrono::microseconds(std::min(left, kSliceMicros)));
  }
}

int ScriptedKeyboard::readKey() {
  ++waits_;
  if (beforeWait_) beforeWait_();
  throwIfQuitAsked();
  sleepUntil(dueAt());
  if (keys_.empty()) throw QuitRequest{};
  int code = keys_.front().code;
  keys_.pop_front();
  // The next hold counts from the actual read, so a late read shifts the later keys too.
  lastRead_ = clock_.monotonicMicros();
  return code;
}

}  // namespace zerath
