#pragma once
// The test hosts run until the test closes their standard input.
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace zerath::test_support {

// Until standard input is closed (it is non-blocking).
inline void waitForEndOfInput() {
  char c;
  for (;;) {
    const ssize_t n = ::read(0, &c, 1);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace zerath::test_support
