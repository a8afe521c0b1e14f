#pragma once
// A fresh platform for a test: virtual clock, scripted keys, memory devices.
#include <deque>
#include <memory>

#include "engine/world.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/virtual_clock.h"
#include "platform/platform.h"
#include "platform/posix/posix_results_files.h"
#include "support/quiet_devices.h"

namespace zerath::test_support {

// Records every observer event by name, with its fields.
class RecordingObserver : public Observer {
 public:
  struct Event {
    std::string name;
    int32_t run, tick;
    std::vector<TraceField> fields;
  };
  std::vector<Event> events;
  void event(const char* name, int32_t run, int32_t tick,
             std::initializer_list<TraceField> fields) override {
    events.push_back({name, run, tick, std::vector<TraceField>(fields)});
  }
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& e : events) n += e.name == name;
    return n;
  }
};

// Keeps nothing on disk, but records every block it is asked to keep, in
// order: what a session's journal would hold after each estimate.
class KeptBlocks : public SessionStore {
 public:
  std::vector<std::string> kept;
  bool keep(std::string_view block) override {
    kept.emplace_back(block);
    return true;
  }
};

struct TestPlatform : QuietDevices {
  explicit TestPlatform(std::deque<ScriptedKey> keys = {}, uint64_t seed = 1)
      : clock(kEveningMicros, kTestDate, seed),
        keyboard(clock, std::move(keys)),
        platform(platformWith(keyboard, clock, observer, journal, files)) {}
  VirtualClock clock;
  ScriptedKeyboard keyboard;
  RecordingObserver observer;
  KeptBlocks journal;
  PosixResultsFiles files;
  Platform platform;
};

// Keys typed at once, one after another (no hold-back).
inline std::deque<ScriptedKey> typed(std::initializer_list<int> codes) {
  std::deque<ScriptedKey> keys;
  for (int c : codes) keys.push_back({c, 0});
  return keys;
}

}  // namespace zerath::test_support
