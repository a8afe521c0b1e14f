// When a pass over the window's events reads from the display, on made-up
// times.
#include "platform/sdl/pump_gate.h"

#include <gtest/gtest.h>

namespace zerath {
namespace {

using Pass = PumpGate::Pass;
using std::chrono::microseconds;
using std::chrono::milliseconds;

const PumpGate::Clock::time_point kStart{std::chrono::seconds(1000)};

TEST(PumpGateTest, TheFirstPassIsFull) {
  PumpGate gate;
  EXPECT_EQ(gate.next(kStart), Pass::Full);
  EXPECT_EQ(gate.next(kStart), Pass::Full);  // until a pass was made
}

// Ticks every 10 ms, each asking twice (a present and a key test) a
// moment apart: one look per tick, a full pass once the last is 50 ms old.
TEST(PumpGateTest, ALookPerTickAndAFullPassEvery50Ms) {
  PumpGate gate;
  gate.pumped(kStart);
  struct Case {
    milliseconds at;
    Pass first, second;
  };
  const Case ticks[] = {
      {milliseconds(0), Pass::Skip, Pass::Skip},  // just pumped
      {milliseconds(10), Pass::IfWaiting, Pass::Skip},
      {milliseconds(20), Pass::IfWaiting, Pass::Skip},
      {milliseconds(40), Pass::IfWaiting, Pass::Skip},
      {milliseconds(49), Pass::IfWaiting, Pass::Skip},
      {milliseconds(50), Pass::Full, Pass::Full},  // nothing made it yet
  };
  for (const Case& c : ticks) {
    EXPECT_EQ(gate.next(kStart + c.at), c.first) << c.at.count() << " ms";
    EXPECT_EQ(gate.next(kStart + c.at + microseconds(100)), c.second) << c.at.count() << " ms";
  }
}

// A look that found events pumps; the next look and the next full pass
// count from then.  A wait for events pumps too.
TEST(PumpGateTest, APassMadeResetsTheCounts) {
  PumpGate gate;
  gate.pumped(kStart);
  ASSERT_EQ(gate.next(kStart + milliseconds(30)), Pass::IfWaiting);
  gate.pumped(kStart + milliseconds(30));
  EXPECT_EQ(gate.next(kStart + milliseconds(34)), Pass::Skip);
  EXPECT_EQ(gate.next(kStart + milliseconds(35)), Pass::IfWaiting);
  EXPECT_EQ(gate.next(kStart + milliseconds(79)), Pass::IfWaiting);
  EXPECT_EQ(gate.next(kStart + milliseconds(80)), Pass::Full);
}

// A tick that comes late (the machine was busy) looks at once; one
// early by its jitter still gets its look.
TEST(PumpGateTest, JitteredTicksStillLookOncePerTick) {
  PumpGate gate;
  gate.pumped(kStart);
  EXPECT_EQ(gate.next(kStart + microseconds(9'400)), Pass::IfWaiting);
  EXPECT_EQ(gate.next(kStart + microseconds(18'600)), Pass::IfWaiting);
  EXPECT_EQ(gate.next(kStart + microseconds(31'000)), Pass::IfWaiting);
  EXPECT_EQ(gate.next(kStart + microseconds(31'200)), Pass::Skip);
}

}  // namespace
}  // namespace zerath
