#include "platform/posix/real_clock.h"

#include <sys/prctl.h>
#include <sys/random.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <random>

namespace zerath {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
// The sleep ends this long before the deadline; the rest is spun, because a
// sleeping thread is woken late by tens of microseconds.
constexpr int64_t kSpinNanos = 200'000;
// Overshoot larger than this is not repaid: after a long stall (a suspended
// process, a busy machine) the ticks should not race to catch up.
constexpr int64_t kMaxCarriedNanos = 2'000'000;
// Timer slack: the kernel may merge wake-ups this far apart.  The default of
// 50 us is already small; asking for it explicitly guards against a larger
// inherited value.
constexpr unsigned long kTimerSlackNanos = 50'000;

int64_t monotonicNanos() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * kNanosPerSecond + ts.tv_nsec;
}

timespec toTimespec(int64_t nanos) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(nanos / kNanosPerSecond);
  ts.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
  return ts;
}

// Sleeps until the monotonic time reaches `deadline`, restarting after signals.
void sleepUntil(int64_t deadline) {
  const timespec ts = toTimespec(deadline);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

// Sleeps to shortly before the target and spins the last stretch, which a
// sleeping thread would miss.  Returns the monotonic time it ended at.
int64_t sleepThenSpin(int64_t target) {
  const int64_t start = monotonicNanos();
  if (target - kSpinNanos > start) sleepUntil(target - kSpinNanos);
  int64_t now = monotonicNanos();
  while (now < target) now = monotonicNanos();
  return now;
}

LocalTime localNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return localTimeAt(ts.tv_sec, ts.tv_nsec);
}

}  // namespace

LocalTime localTimeAt(int64_t unixSeconds, int64_t nanos) {
  const time_t seconds = static_cast<time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&seconds, &local);
  LocalTime t;
  t.date = Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  t.time = TimeOfDay{static_cast<int16_t>(local.tm_hour), static_cast<int16_t>(local.tm_min),
                     static_cast<int16_t>(local.tm_sec), static_cast<int16_t>(nanos / 10'000'000)};
  return t;
}

RealClock::RealClock(std::optional<uint64_t> seed) : seed_(seed) {
  prctl(PR_SET_TIMERSLACK, kTimerSlackNanos, 0, 0, 0);
}

TimeOfDay RealClock::timeOfDay() { return localNow().time; }

Date RealClock::today() { return localNow().date; }

Moment RealClock::localMoment() { return localNow(); }

int64_t RealClock::monotonicMicros() { return monotonicNanos() / 1000; }

// The target is shortened by the overshoot of the previous wait, so that a
// run of waits keeps to the sum of the requested times.
void RealClock::waitMillis(int ms) {
  if (ms <= 0) return;
  const int64_t target = monotonicNanos() + int64_t{ms} * 1'000'000 - carriedOvershootNanos_;
  const int64_t woke = sleepThenSpin(target);
  carriedOvershootNanos_ = std::clamp<int64_t>(woke - target, 0, kMaxCarriedNanos);
}

// The schedule keeps each tick to its own deadline (tick_schedule.h), so a
// tick woken a little late takes nothing from the run's real time: the
// next deadline stays where it was.  The tick therefore only sleeps; spinning
// the last stretch of every tick would keep a core busy for 2 % of the run.
// Ticks closer together than a frame of the display share one wake-up.
void RealClock::paceTick(int ms, int64_t tickMicros) {
  const std::optional<int64_t> deadline =
      schedule_.next(monotonicNanos(), int64_t{ms} * 1'000'000, tickMicros * 1000);
  if (deadline && wakeUps_.sleeps(*deadline) && *deadline > monotonicNanos()) sleepUntil(*deadline);
}

// From the system's random source, so that two programs started at the
// same moment see different skies.
uint64_t RealClock::randomSeed() {
  if (seed_) return *seed_;
  uint64_t seed = 0;
  if (getrandom(&seed, sizeof seed, 0) == static_cast<ssize_t>(sizeof seed)) return seed;
  // A kernel without getrandom: the library's own source.
  std::random_device device;
  return (uint64_t{device()} << 32) ^ device();
}

}  // namespace zerath
