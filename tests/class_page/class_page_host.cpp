// zerath-class on the headless backend, for the participant page's browser
// test: the same class session and web server as the window program, on an
// in-memory display with a virtual clock, the trainer's keys read from
// standard input.
//
//   class_page_host FOLDER
//
// Writes to standard output "port N" and "room CODE" (the room code a join
// carries) once the server listens, "run_end" at
// the end of every run and "stored" once the results are written; then
// serves the participants until standard input is closed. The program holds
// at each mark of a continuous test, serving the phones, until the test lets
// it go on with SIGUSR1 (once per mark), since the virtual clock would pass
// the marks faster than any phone answers.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

#include "class/gated_keyboard.h"
#include "class/host/class_session.h"
#include "platform/headless/virtual_clock.h"
#include "platform/observer.h"
#include "support/quiet_devices.h"
#include "support/scripted_class_host.h"

namespace {

using namespace zerath;
using test_support::say;

// The test waits for runs to end before it types what follows them.
class RunEnds : public Observer {
 public:
  void event(const char* name, int32_t, int32_t, std::initializer_list<TraceField>) override {
    if (std::string_view(name) == "run_end") say("run_end");
  }
};

// The marks the test has let the program go on from.
std::atomic<int> released{0};
static_assert(std::atomic<int>::is_always_lock_free);

void release(int) { ++released; }

}  // namespace

int main(int argc, char** argv) {
  using namespace zerath::classroom;
  if (argc != 2) {
    std::fprintf(stderr, "usage: class_page_host FOLDER\n");
    return 2;
  }
  ::fcntl(0, F_SETFL, ::fcntl(0, F_GETFL) | O_NONBLOCK);
  struct sigaction action {};
  action.sa_handler = release;
  action.sa_flags = SA_RESTART;  // the server's threads go on as they were
  ::sigaction(SIGUSR1, &action, nullptr);
  zerath::test_support::QuietDevices devices;
  classroom::test_support::GatedKeyboard keys(0);
  VirtualClock clock{zerath::test_support::kEveningMicros, zerath::test_support::kTestDate, 7};
  RunEnds observer;
  Platform platform = devices.platformWith(keys, clock, observer);
  ClassOptions options;
  options.port = 0;
  options.folder = argv[1];
  options.trainer = "Tom";
  options.programWords = {"-st", "40"};
  SessionHooks hooks = zerath::test_support::announcingHooks();
  hooks.ready = [announce = hooks.ready](int port, ClassHost& host) {
    host.setAfterPump([&host] {
      const Room& room = host.room();
      while (room.phase() == Phase::Mark && room.marks() > released) {
        host.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    announce(port, host);
  };
  return runClassSession(platform, options, hooks);
}
