#include "platform/posix/quit_signal.h"

#include <signal.h>

#include <atomic>

namespace zerath {

namespace {

std::atomic<bool> quitFlag{false};
std::atomic<bool> nobodyToAskFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flags are set from a signal handler");

extern "C" void onQuitSignal(int signal) {
  if (signal != SIGINT) nobodyToAskFlag.store(true);
  quitFlag.store(true);
}

}  // namespace

// No SA_RESTART: a blocking read is interrupted, so the program notices the
// request at once instead of at the next key.
void installQuitSignals() {
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A hang-up that was ignored when the program started (nohup) stays
  // ignored: whoever started it asked to outlive the terminal.
  struct sigaction hangUp {};
  if (sigaction(SIGHUP, nullptr, &hangUp) == 0 && hangUp.sa_handler != SIG_IGN)
    sigaction(SIGHUP, &action, nullptr);
  // A console whose reader has gone (zerath | head) must not kill the
  // program before its results are saved: the write fails with EPIPE
  // instead, and the results log says so and asks again.
  signal(SIGPIPE, SIG_IGN);
  // Likewise a file-size limit: the write fails with EFBIG, the half block is
  // taken back and the user is asked for another name.
  signal(SIGXFSZ, SIG_IGN);
}

bool quitSignalled() { return quitFlag.load(); }

bool nobodyToAskSignalled() { return nobodyToAskFlag.load(); }

}  // namespace zerath
