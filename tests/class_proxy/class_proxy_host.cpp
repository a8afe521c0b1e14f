// zerath-class on the headless backend on the real clock, for the tests
// that reach it through a reverse proxy over a slow link: the same class
// session and web server as the window program, on an in-memory display,
// the trainer's keys read from standard input, a fixed sky (seed 7).
//
//   class_proxy_host FOLDER [zerath-class options]
//
// Writes to standard output, one line each: "port N" and "room CODE" once
// the server listens, "run_start R" and "run_end R TICK HOW" for every
// run, and "stored" once the results are written; then serves the
// participants until standard input is closed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "class/gated_keyboard.h"
#include "class/host/class_session.h"
#include "platform/observer.h"
#include "platform/posix/real_clock.h"
#include "support/quiet_devices.h"
#include "support/scripted_class_host.h"

namespace {

using namespace zerath;
using test_support::say;

// The runs as the program reports them.
class RunReport : public Observer {
 public:
  void event(const char* name, int32_t run, int32_t tick,
             std::initializer_list<TraceField> fields) override {
    const std::string_view n(name);
    if (n == "run_start") {
      say("run_start " + std::to_string(run));
    } else if (n == "run_end") {
      std::string how;
      for (const TraceField& f : fields)
        if (std::string_view(f.key) == "how") how = std::get<std::string>(f.value);
      say("run_end " + std::to_string(run) + " " + std::to_string(tick) + " " + how);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace zerath::classroom;
  if (argc < 2) {
    std::fprintf(stderr, "usage: class_proxy_host FOLDER [zerath-class options]\n");
    return 2;
  }
  std::vector<std::string> words(argv + 2, argv + argc);
  ClassOptions options;
  std::string why;
  if (!parseClassOptions(words, options, why)) {
    std::fprintf(stderr, "class_proxy_host: %s\n", why.c_str());
    return 2;
  }
  options.folder = argv[1];
  ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
  zerath::test_support::QuietDevices devices;
  classroom::test_support::GatedKeyboard keys(0);
  RealClock clock(7);
  RunReport observer;
  Platform platform = devices.platformWith(keys, clock, observer);
  const SessionHooks hooks = zerath::test_support::announcingHooks();
  const int status = runClassSession(platform, options, hooks);
  // What the trainer's console said, where the test shows it.
  if (status != 0) std::fprintf(stderr, "%s", devices.console.output.c_str());
  return status;
}
