/*
 * Waits on its own thread for either a stop flag or a steady-clock deadline, and calls back only
 * at the deadline.
 */
#include "platform/headless/watchdog.h"

#include <chrono>

namespace zerath {

Watchdog::Watchdog(double seconds, std::function<void()> onExpiry) {
  if (seconds <= 0) return;
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(seconds));
  thread_ = std::thread([this, deadline, onExpiry = std::move(onExpiry)] {
    std::unique_lock lock(mutex_);
    if (stopped_.wait_until(lock, deadline, [this] { return stop_; })) return;
    // Released first, so that stop() can set its flag during the callback; its join still waits
    // for the callback's return.
    lock.unlock();
    onExpiry();
  });
}

Watchdog::~Watchdog() { stop(); }

void Watchdog::stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace zerath
