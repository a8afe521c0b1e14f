#pragma once
// The platform pieces of a follower (follow_run.h): it computes the runs of
// a program elsewhere, so no key of its own ends them, no pacing waits, and
// nothing pauses while the surface is hidden.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/audience.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace zerath {

// A clock whose waits are over at once; nothing of a run reads its time.
class FollowClock : public Clock {
 public:
  TimeOfDay timeOfDay() override { return {}; }
  Date today() override { return {}; }
  int64_t monotonicMicros() override { return 0; }
  void waitMillis(int) override {}
  void paceTick(int, int64_t) override {}
  uint64_t randomSeed() override { return 0; }
};

// Presents on the given display only the ticks asked for; always shown, so
// that a run never pauses.
class FollowDisplay : public Display {
 public:
  explicit FollowDisplay(Display& shown) : shown_(shown) {}
  bool open(std::string&) override { return true; }
  void present() override {
    if (armed_) shown_.present();
  }
  void close() override {}
  bool isOpen() const override { return true; }
  bool shown() override { return true; }
  // Whether the next presents reach the display.
  void arm(bool armed) { armed_ = armed; }
  // The raster as it is now, on the display.
  void presentNow() { shown_.present(); }

 private:
  Display& shown_;
  bool armed_ = false;
};

// Presses the key that ended the run elsewhere, once, at the tick it ended
// at; no key before.
class FollowKeyboard : public Keyboard {
 public:
  // The tick counter the key's tick is compared with (the run's world).
  void watch(const int32_t& currentTick) { currentTick_ = &currentTick; }
  void pressAt(int32_t tick, int code) { press_ = Press{tick, code}; }
  bool keyPressed() override {
    return press_ && currentTick_ != nullptr && *currentTick_ == press_->tick;
  }
  int readKey() override {
    const int code = press_ ? press_->code : kKeyEscape;
    press_.reset();
    return code;
  }

 private:
  struct Press {
    int32_t tick;
    int code;
  };
  const int32_t* currentTick_ = nullptr;
  std::optional<Press> press_;
};

// Holds the tone the run asks for, and hands it to the given speaker only
// when told to: a run computed unseen, ticks at a time, neither flickers the
// tone nor leaves one sounding that the run has switched off.
class FollowSpeaker : public Speaker {
 public:
  explicit FollowSpeaker(Speaker& speaker) : speaker_(speaker) {}
  void toneOn(int hz) override { wanted_ = hz; }
  void toneOff() override { wanted_ = 0; }
  void sync() {
    if (wanted_ == sounding_) return;
    if (wanted_ == 0)
      speaker_.toneOff();
    else
      speaker_.toneOn(wanted_);
    sounding_ = wanted_;
  }

 private:
  Speaker& speaker_;
  int wanted_ = 0;
  int sounding_ = 0;
};

// Nothing of a run writes to the console; this one keeps nothing.
class SilentConsole : public Console {
 public:
  void clear() override {}
  void write(std::string_view) override {}
  std::optional<std::string> readLine() override { return std::nullopt; }
  void waitKey() override {}
};

}  // namespace zerath
