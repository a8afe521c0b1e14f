#pragma once
// When the window's events are worth fetching from the display.
//
// Every pass of SDL's event pump flushes the X connection and reads its
// socket, and the program asks for events several times a tick (a present,
// a key test): most of those reads find nothing.  So a pass looks at most
// once per `kLookGap` whether the connection has anything new (a cheap
// test without a read), and makes a full pass only then, or when
// `kFullEvery` went by without one: SDL's own work that comes with no X
// event (input methods over D-Bus, its timers, window state) still gets
// its turn.
#include <chrono>

namespace zerath {

class PumpGate {
 public:
  using Clock = std::chrono::steady_clock;
  // Less than a 10 ms tick, so that a tick's jitter never skips a tick.
  static constexpr std::chrono::milliseconds kLookGap{5};
  static constexpr std::chrono::milliseconds kFullEvery{50};

  enum class Pass {
    Skip,       // only the events already in SDL's queue
    IfWaiting,  // a full pass if the display has events for the window
    Full,       // a full pass in any case
  };

  // What a pass over the events at `now` should do; a look it allows is
  // counted as made.
  Pass next(Clock::time_point now);
  // A full pass was made at `now` (also one made by a wait for events).
  void pumped(Clock::time_point now);

 private:
  bool pumpedOnce_ = false;
  Clock::time_point lastLook_{};
  Clock::time_point lastPump_{};
};

}  // namespace zerath
