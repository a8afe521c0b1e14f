#pragma once
// What the class's test hosts share: they tell the test on standard output
// what it waits for (the port, the room's code, the results stored), and
// run until the test closes their standard input.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "class/host/class_host.h"
#include "class/host/class_session.h"

namespace zerath::test_support {

inline void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Until standard input is closed (it is non-blocking).
inline void waitForEndOfInput() {
  char c;
  for (;;) {
    const ssize_t n = ::read(0, &c, 1);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Says the port and the room's code when the class is ready, and "stored"
// once the results are, then keeps the class up until standard input ends.
inline classroom::SessionHooks announcingHooks() {
  classroom::SessionHooks hooks;
  hooks.ready = [](int port, classroom::ClassHost& host) {
    say("port " + std::to_string(port));
    say("room " + host.roomCode());
  };
  hooks.afterStore = [] {
    say("stored");
    waitForEndOfInput();
  };
  return hooks;
}

}  // namespace zerath::test_support
