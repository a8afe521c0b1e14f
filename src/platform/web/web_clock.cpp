#include "platform/web/web_clock.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/web/page_bridge.h"

namespace zerath {

namespace {

// The page shows a frame about this often; a stretch of work that waits for
// nothing (the calibration) gives the browser a turn once per frame, so
// that it can paint and take keys without slowing the work down by much.
constexpr int64_t kFrameMicros = 16'667;
// Overshoot larger than this is not repaid (a page in the background wakes
// about once a second).
constexpr int64_t kMaxCarriedMicros = 2'000;

}  // namespace

// The page paints at most once a display frame, as the program goes to
// sleep: ticks closer together than a frame share one wake-up, which halves
// the browser's timers, the program's suspensions and resumptions, and the
// ticks that start with cold caches at 100 ticks a second.
WebClock::WebClock(std::optional<uint64_t> seed) : seed_(seed) {
  wakeUps_.setInterval(kFrameMicros);
}

TimeOfDay WebClock::timeOfDay() {
  int t[7] = {};
  page::localTime(t);
  return TimeOfDay{static_cast<int16_t>(t[3]), static_cast<int16_t>(t[4]),
                   static_cast<int16_t>(t[5]), static_cast<int16_t>(t[6])};
}

Date WebClock::today() {
  int t[7] = {};
  page::localTime(t);
  return Date{t[0], t[1], t[2]};
}

Moment WebClock::localMoment() {
  int t[7] = {};
  page::localTime(t);
  return Moment{Date{t[0], t[1], t[2]},
                TimeOfDay{static_cast<int16_t>(t[3]), static_cast<int16_t>(t[4]),
                          static_cast<int16_t>(t[5]), static_cast<int16_t>(t[6])}};
}

int64_t WebClock::monotonicMicros() { return std::llround(page::nowMillis() * 1000.0); }

// Every sleep is also the browser's turn.  A deadline that has passed
// already (a tick that ran late) does not wait, but still lets the browser
// paint and take keys once a frame.
void WebClock::sleepUntil(int64_t deadlineMicros) {
  const int64_t now = monotonicMicros();
  if (deadlineMicros > now)
    page::sleepUntil(static_cast<double>(deadlineMicros) / 1000.0);
  else if (now - lastYieldMicros_ >= kFrameMicros)
    page::yieldToBrowser();
  else
    return;
  lastYieldMicros_ = monotonicMicros();
}

void WebClock::yieldIfFrameDue() {
  if (monotonicMicros() - lastYieldMicros_ < kFrameMicros) return;
  page::yieldToBrowser();
  lastYieldMicros_ = monotonicMicros();
}

void WebClock::waitMillis(int ms) {
  if (ms <= 0) return;
  const int64_t target = monotonicMicros() + int64_t{ms} * 1000 - carriedOvershootMicros_;
  sleepUntil(target);
  carriedOvershootMicros_ = std::clamp<int64_t>(monotonicMicros() - target, 0, kMaxCarriedMicros);
}

void WebClock::paceTick(int ms, int64_t tickMicros) {
  const std::optional<int64_t> deadline =
      schedule_.next(monotonicMicros(), int64_t{ms} * 1000, tickMicros);
  if (deadline && wakeUps_.sleeps(*deadline))
    sleepUntil(*deadline);
  else
    yieldIfFrameDue();
}

uint64_t WebClock::randomSeed() {
  if (seed_) return *seed_;
  // The browser's own random source (crypto.getRandomValues behind
  // std::random_device): pages opened together never share a sky.
  std::random_device source;
  return uint64_t{source()} << 32 ^ source();
}

}  // namespace zerath
