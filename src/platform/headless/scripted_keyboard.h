#pragma once
// Keys that arrive at given moments of the program's clock, as a real
// keyboard would deliver them.  When every key has been read (and the
// hold-back after the last one has passed), the keyboard makes a quit
// request, as a closed window would.
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace zerath {

struct ScriptedKey {
  int code;                // 0..255
  int64_t holdMicros = 0;  // wait after the previous key was read (or the start)
};

class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard(Clock& clock, std::deque<ScriptedKey> keys, int64_t trailingHoldMicros = 0);
  bool keyPressed() override;
  int readKey() override;
  // Called at the start of every blocking read (present, screenshots).
  void setBeforeWait(std::function<void()> f) { beforeWait_ = std::move(f); }
  // Asked at every key test and during waits; true turns into a quit
  // request (the tool passes its SIGINT/SIGTERM/SIGHUP flag).
  void setQuitCheck(std::function<bool()> f) { quitCheck_ = std::move(f); }
  // Asked when the quit check says yes: whether nobody is there to answer.
  void setNobodyToAskCheck(std::function<bool()> f) { nobodyToAsk_ = std::move(f); }
  // Blocking reads so far.
  int waits() const { return waits_; }
  bool exhausted() const { return keys_.empty(); }

 private:
  int64_t dueAt() const;
  void sleepUntil(int64_t micros);
  void throwIfQuitAsked() const;
  Clock& clock_;
  std::deque<ScriptedKey> keys_;
  int64_t trailingHold_;
  int64_t lastRead_;
  int waits_ = 0;
  std::function<void()> beforeWait_;
  std::function<bool()> quitCheck_;
  std::function<bool()> nobodyToAsk_;
};

}  // namespace zerath
