// zerath-class on the headless backend in real time, for the tests of the
// pages that follow the trainer's sky: the same class session and web
// server as the window program, on an in-memory display, the trainer's keys
// read from standard input, a fixed sky (seed 7).  The calibration runs on
// virtual time (it would take 40 s of real time and shapes nothing a
// follower sees); from the first run on the clock is the machine's.
//
//   follow_host FOLDER SHOTS RUN:TICK,... [zerath-class options]
//
// Keeps the raster's picture at each RUN:TICK and writes it, as raw RGB
// bytes (640 x 480 x 3), to SHOTS/RUN-TICK.rgb when the run ends.  Writes
// to standard output, one line each: "port N" and "room CODE" once the
// server listens; "tick RUN TICK WALL" after every tick of a run (WALL: the
// real-time clock, milliseconds since 1970); "run_end RUN TICK HOW" once
// that run's shots are written; "stored" once the results are written.
// Then serves the participants until standard input is closed.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "class/gated_keyboard.h"
#include "class/host/class_session.h"
#include "platform/headless/virtual_clock.h"
#include "platform/observer.h"
#include "platform/posix/real_clock.h"
#include "support/quiet_devices.h"
#include "support/scripted_class_host.h"

namespace {

using namespace zerath;
using test_support::say;

// Virtual time until switched, the machine's after; the monotonic clock
// goes on from where the virtual one was.  The class server may read it
// from its own threads.
class CalibrationOnVirtualTime : public Clock {
 public:
  CalibrationOnVirtualTime()
      : virtual_(zerath::test_support::kEveningMicros, zerath::test_support::kTestDate, 7),
        real_(7) {}
  void switchToReal() {
    if (real_on_) return;
    offset_ = virtual_.monotonicMicros() - real_.monotonicMicros();
    real_on_ = true;
  }
  TimeOfDay timeOfDay() override { return virtual_.timeOfDay(); }
  Date today() override { return virtual_.today(); }
  int64_t monotonicMicros() override {
    return real_on_ ? real_.monotonicMicros() + offset_ : virtual_.monotonicMicros();
  }
  void waitMillis(int ms) override {
    if (real_on_)
      real_.waitMillis(ms);
    else
      virtual_.waitMillis(ms);
  }
  void paceTick(int ms, int64_t tickMicros) override {
    if (real_on_)
      real_.paceTick(ms, tickMicros);
    else
      virtual_.paceTick(ms, tickMicros);
  }
  void restartPacing() override { real_.restartPacing(); }
  bool advanceTo(int64_t micros) override { return !real_on_ && virtual_.advanceTo(micros); }
  uint64_t randomSeed() override { return 7; }

 private:
  VirtualClock virtual_;
  RealClock real_;
  std::atomic<bool> real_on_{false};
  std::atomic<int64_t> offset_{0};
};

double wallMillis() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// The runs, their ticks and the pictures at the ticks asked for.
class Follow : public Observer {
 public:
  Follow(const Raster& raster, CalibrationOnVirtualTime& clock, std::string shots,
         std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> wanted)
      : raster_(raster), clock_(clock), shots_(std::move(shots)), wanted_(std::move(wanted)) {}

  void event(const char* name, int32_t run, int32_t tick,
             std::initializer_list<TraceField> fields) override {
    const std::string_view n(name);
    if (n == "run_start") clock_.switchToReal();
    if (n != "run_end") return;
    std::string how;
    for (const TraceField& f : fields)
      if (std::string_view(f.key) == "how") how = std::get<std::string>(f.value);
    writeShots(run);
    say("run_end " + std::to_string(run) + " " + std::to_string(tick) + " " + how);
  }

  void tickDone(int32_t run, int32_t tick) override {
    if (run < 1) return;
    char line[80];
    std::snprintf(line, sizeof line, "tick %d %d %.1f", static_cast<int>(run),
                  static_cast<int>(tick), wallMillis());
    say(line);
    auto found = wanted_.find({run, tick});
    if (found != wanted_.end()) raster_.toRgb(found->second);
  }

 private:
  void writeShots(int32_t run) {
    for (auto& [at, rgb] : wanted_) {
      if (at.first != run || rgb.empty()) continue;
      std::ofstream out(
          shots_ + "/" + std::to_string(at.first) + "-" + std::to_string(at.second) + ".rgb",
          std::ios::binary);
      out.write(reinterpret_cast<const char*>(rgb.data()),
                static_cast<std::streamsize>(rgb.size()));
    }
  }

  const Raster& raster_;
  CalibrationOnVirtualTime& clock_;
  std::string shots_;
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> wanted_;
};

// "1:20,1:45,2:7" -> the pictures to keep, empty until taken.
std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> shotList(std::string_view text) {
  std::map<std::pair<int32_t, int32_t>, std::vector<uint8_t>> wanted;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string item(text.substr(0, comma));
    int run = 0;
    int tick = 0;
    if (std::sscanf(item.c_str(), "%d:%d", &run, &tick) == 2) wanted[{run, tick}] = {};
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return wanted;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zerath::classroom;
  if (argc < 4) {
    std::fprintf(stderr, "usage: follow_host FOLDER SHOTS RUN:TICK,... [zerath-class options]\n");
    return 2;
  }
  ClassOptions options;
  options.port = 0;
  std::string why;
  if (!parseClassOptions(std::vector<std::string>(argv + 4, argv + argc), options, why)) {
    std::fprintf(stderr, "follow_host: %s\n", why.c_str());
    return 2;
  }
  options.folder = argv[1];
  ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
  zerath::test_support::QuietDevices devices;
  classroom::test_support::GatedKeyboard keys(0);
  CalibrationOnVirtualTime clock;
  Follow observer(devices.raster, clock, argv[2], shotList(argv[3]));
  Platform platform = devices.platformWith(keys, clock, observer);
  const SessionHooks hooks = zerath::test_support::announcingHooks();
  const int status = runClassSession(platform, options, hooks);
  if (status != 0) std::fprintf(stderr, "%s", devices.console.output.c_str());
  return status;
}
