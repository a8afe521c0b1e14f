// The deadlines of paced ticks: kept one period apart while the run keeps
// up, started again from the requested wait after a pause or a stall.
#include "core/tick_schedule.h"

#include <gtest/gtest.h>

namespace zerath {
namespace {

TEST(TickScheduleTest, KeepsDeadlinesAndRestartsAfterAStall) {
  TickSchedule s;
  // Not waiting while no schedule runs (the calibration's wait of 0).
  EXPECT_FALSE(s.next(0, 0, 10));
  // The first tick waits as asked; the next ones end a period apart, however
  // late they start and whatever they ask.
  EXPECT_EQ(s.next(100, 9, 10), 109);
  EXPECT_EQ(s.next(112, 9, 10), 119);
  EXPECT_EQ(s.next(125, 0, 10), 129);
  EXPECT_EQ(s.next(148, 9, 10), 139);  // 19 late: still within two periods
  // Twenty periods behind (a page in the background): no racing to catch up.
  EXPECT_EQ(s.next(400, 9, 10), 409);
  EXPECT_EQ(s.next(410, 9, 10), 419);
  // A pause with a wait of 0 ends the schedule.
  EXPECT_FALSE(s.next(1000, 0, 10));
  EXPECT_EQ(s.next(1001, 8, 10), 1009);
}

}  // namespace
}  // namespace zerath
