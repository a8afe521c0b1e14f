// zerath-class on the headless backend, for the participant page's browser
// test: the same class session and web server as the window program, on an
// in-memory display with a virtual clock, the trainer's keys read from
// standard input.
//
//   class_page_host FOLDER
//
// Writes to standard output "port N" once the server listens, "run_end" at
// the end of every run and "stored" once the results are written; then
// serves the participants until standard input is closed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

#include "class/gated_keyboard.h"
#include "class/host/class_session.h"
#include "core/raster.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/memory_devices.h"
#include "platform/headless/virtual_clock.h"
#include "platform/observer.h"
#include "platform/platform.h"

namespace {

using namespace zerath;

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// The test waits for runs to end before it types what follows them.
class RunEnds : public Observer {
 public:
  void event(const char* name, int32_t, int32_t, std::initializer_list<TraceField>) override {
    if (std::string_view(name) == "run_end") say("run_end");
  }
};

// Until standard input is closed (it is non-blocking).
void waitForEndOfInput() {
  char c;
  for (;;) {
    const ssize_t n = ::read(0, &c, 1);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zerath::classroom;
  if (argc != 2) {
    std::fprintf(stderr, "usage: class_page_host FOLDER\n");
    return 2;
  }
  ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
  Raster raster;
  HeadlessDisplay display;
  testing::GatedKeyboard keys(0);
  VirtualClock clock{int64_t{21} * 3600 * 1000000, Date{2026, 12, 22}, 7};
  SilentSpeaker speaker;
  StringConsole console;
  RunEnds observer;
  Platform platform{raster, display, keys, clock, speaker, console, observer};
  ClassOptions options;
  options.port = 0;
  options.folder = argv[1];
  options.trainer = "Tom";
  options.programWords = {"-st", "40"};
  SessionHooks hooks;
  hooks.ready = [](int port, ClassHost&) {
    std::printf("port %d\n", port);
    std::fflush(stdout);
  };
  hooks.afterStore = [] {
    say("stored");
    waitForEndOfInput();
  };
  return runClassSession(platform, options, hooks);
}
