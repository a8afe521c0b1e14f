#pragma once
// A silent speaker and a console on strings, for the headless tool and tests.
#include <deque>
#include <string>

#include "platform/console.h"
#include "platform/speaker.h"

namespace zerath {

class SilentSpeaker : public Speaker {
 public:
  int frequency = 0;  // 0 while silent
  void toneOn(int hz) override { frequency = hz; }
  void toneOff() override { frequency = 0; }
};

// A console on strings: what was written, and lines to read.
class StringConsole : public Console {
 public:
  std::string output;
  std::deque<std::string> input;  // lines to read
  int clears = 0;
  int keyWaits = 0;
  void clear() override { ++clears; }
  void write(std::string_view text) override { output += text; }
  std::optional<std::string> readLine() override {
    if (input.empty()) return std::nullopt;
    std::string line = input.front();
    input.pop_front();
    return line;
  }
  void waitKey() override { ++keyWaits; }
};

}  // namespace zerath
