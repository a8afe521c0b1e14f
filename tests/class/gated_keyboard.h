#pragma once
// The trainer's keys as a test types them, from another thread or another
// process.  Like a person, the keyboard is slower than the program: a key
// shows only after the program looked twice and found none since the last
// one, so no key is typed ahead into a moment that drops it (the end of the
// calibration drops a key that waits at once).
#include <unistd.h>

#include <deque>
#include <mutex>
#include <string>

#include "platform/keyboard.h"

namespace zerath::classroom::test_support {

class GatedKeyboard : public Keyboard {
 public:
  // Keys from this file descriptor (non-blocking) join those typed.
  explicit GatedKeyboard(int fd = -1) : fd_(fd) {}
  void type(const std::string& keys) {
    std::lock_guard lock(mutex_);
    for (char c : keys) keys_.push_back(static_cast<unsigned char>(c));
  }
  // Once the keys typed are read, the program is asked to end (as a
  // closed window asks it).
  void finish() {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  bool keyPressed() override {
    std::lock_guard lock(mutex_);
    if (finished_ && keys_.empty()) throw QuitRequest{};
    unsigned char c;
    while (fd_ >= 0 && ::read(fd_, &c, 1) == 1) keys_.push_back(c);
    if (looks_ < 2 || keys_.empty()) {
      ++looks_;
      return false;
    }
    return true;
  }
  int readKey() override {
    std::lock_guard lock(mutex_);
    if (keys_.empty()) throw QuitRequest{};
    const int c = keys_.front();
    keys_.pop_front();
    looks_ = 0;
    return c;
  }

 private:
  std::mutex mutex_;
  std::deque<int> keys_;
  int looks_ = 0;
  int fd_;
  bool finished_ = false;
};

}  // namespace zerath::classroom::test_support
