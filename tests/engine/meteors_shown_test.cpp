// Which minute of a continuous test, and which mark's window, a meteor
// arriving at a tick is counted in.
#include "engine/meteors_shown.h"

#include <gtest/gtest.h>

namespace zerath {
namespace {

TEST(MeteorsShown, AMeteorCountsInItsMinuteAndNearItsMarkWithin6Seconds) {
  struct Case {
    int32_t tick;
    int16_t speed;
    int minute;     // from 0
    bool nearMark;  // within 6 s of m:30:00
  };
  const Case cases[] = {
      {1, 1, 0, false},       {2399, 1, 0, false}, {2400, 1, 0, true},   // 00:24:00
      {3600, 1, 0, true},     {3601, 1, 0, false}, {6000, 1, 0, false},  // 01:00:00 ends minute 1
      {6001, 1, 1, false},    {9000, 1, 1, true},  {1200, 2, 0, true},   // 00:24:00 at speed 2
      {1801, 2, 0, false},    {3001, 2, 1, false}, {4500, 2, 1, true},  {354000, 1, 58, false},
      {600000, 1, 59, false},  // past the last minute: kept in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tick " << c.tick << " speed " << c.speed);
    ShownTally tally;
    tally.count(ShownPool::Shower, c.tick, c.speed, true);
    for (int m = 0; m < ShownTally::kMinutes; ++m) {
      EXPECT_EQ(tally.minute[static_cast<size_t>(m)].shower, m == c.minute ? 1 : 0) << m;
      EXPECT_EQ(tally.nearMark[static_cast<size_t>(m)].shower, m == c.minute && c.nearMark) << m;
    }
    EXPECT_EQ(tally.run.shower, 1);
  }
  // Pools are kept apart; a single test keeps only the run's counts.
  ShownTally single;
  single.count(ShownPool::Bright, 3000, 1, false);
  single.count(ShownPool::Sporadic, 3000, 1, false);
  EXPECT_EQ(single.run.bright, 1);
  EXPECT_EQ(single.run.sporadic, 1);
  EXPECT_EQ(single.run.shower, 0);
  EXPECT_EQ(single.nearMark[0].bright, 0);
}

TEST(MeteorsShown, TheSecondsOfAWindowAreThoseTheRunReached) {
  EXPECT_EQ(overlapSeconds(24, 36, 100), 12);
  EXPECT_EQ(overlapSeconds(24, 36, 30), 6);   // ended on Escape at 00:30:00
  EXPECT_EQ(overlapSeconds(60, 120, 30), 0);  // a minute never reached
}

}  // namespace
}  // namespace zerath
