#pragma once
// Helpers of the robustness tests: key scripts in seconds, a platform whose
// observer keeps counts instead of every event (so that a long session does
// not grow the test's own memory), the results file's rows, scratch folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/virtual_clock.h"
#include "platform/observer.h"
#include "platform/platform.h"
#include "platform/posix/posix_results_files.h"
#include "support/quiet_devices.h"

namespace zerath::robust {

constexpr int64_t kSecond = 1000000;

// A key script built step by step: keys typed at once, or held back by
// some seconds after the key before them was read.
class Keys {
 public:
  Keys& key(int code, double holdSeconds = 0) {
    keys_.push_back({code, static_cast<int64_t>(holdSeconds * kSecond)});
    return *this;
  }
  Keys& text(const std::string& s) {
    for (char c : s) key(static_cast<unsigned char>(c));
    return *this;
  }
  Keys& enter() { return key(13); }
  // A key without a character: 0, then its scan code.
  Keys& extended(int scanCode, double holdSeconds = 0) {
    key(0, holdSeconds);
    return key(scanCode);
  }
  Keys& then(const Keys& more) {
    keys_.insert(keys_.end(), more.keys_.begin(), more.keys_.end());
    return *this;
  }
  const std::deque<ScriptedKey>& keys() const { return keys_; }

 private:
  std::deque<ScriptedKey> keys_;
};

// The welcome key, the key that dismisses the instructions (already waiting
// when the calibration ends) and the menu key, held back so that the last
// calibration tick does not drop it.
Keys toMenu(int menuKey);

// Follows the program through its events with constant memory: per pool
// the live records and their peak, the number of each event, and the
// accepted values of the prompts.
class CountingObserver : public Observer {
 public:
  void event(const char* name, int32_t run, int32_t tick,
             std::initializer_list<TraceField> fields) override;
  void tickDone(int32_t run, int32_t tick) override;
  int count(const std::string& name) const;
  int live(const std::string& pool) const;
  int peak(const std::string& pool) const;
  // Resets every peak to the present live count.
  void restartPeaks();
  std::vector<double> accepted;
  std::vector<int> menuKeys;
  std::string endHow;
  int endStatus = -1;
  // Called after every tick of every run (and the calibration, run 0).
  std::function<void(int32_t run, int32_t tick)> onTick;

 private:
  std::map<std::string, int> counts_, live_, peak_;
};

// A fresh platform on a virtual clock, as tests/support/test_platform.h,
// with the counting observer.
struct LeanPlatform : test_support::QuietDevices {
  explicit LeanPlatform(const Keys& keys, int64_t trailingHoldMicros = 0, uint64_t seed = 3);
  VirtualClock clock;
  ScriptedKeyboard keyboard;
  CountingObserver observer;
  PosixResultsFiles files;
  Platform platform;
};

// The results table of a results file: one entry per row between the
// rules, with the two rates of the row.
struct Row {
  double simulated, estimated;
};
std::vector<Row> resultRows(const std::string& block);
std::string readFile(const std::filesystem::path& file);

// The heap the process holds now, in bytes (the sanitizer's count under
// AddressSanitizer, which also holds freed blocks back for a while).
size_t heapInUse();
// The resident set of the process, in bytes.
size_t residentBytes();
bool underAddressSanitizer();

// A scratch folder per test, removed afterwards.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir;
};

}  // namespace zerath::robust
