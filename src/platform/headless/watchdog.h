#pragma once
// Calls a function once after a number of real seconds unless it is
// stopped first.  The headless tool uses it to give up on a program that
// hangs; the function runs on the watchdog's own thread.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zerath {

class Watchdog {
 public:
  // seconds <= 0: never fires.
  Watchdog(double seconds, std::function<void()> onExpiry);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace zerath
