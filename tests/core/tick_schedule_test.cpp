// The deadlines of paced ticks: kept one period apart while the run keeps
// up, started again from the requested wait after a pause or a stall.
#include "core/tick_schedule.h"

#include <gtest/gtest.h>

#include <string>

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

// 10 ms ticks on a display of 60 frames a second (16.667 ms): every second
// tick sleeps, as every second tick is shown; at 30 frames every fourth.
// Ticks of 20 ms, or a display of 144 frames, sleep every time.
TEST(SharedWakeUpsTest, TicksShareAWakeUpWithinAFrame) {
  struct Case {
    int64_t interval, period;
    const char* sleeps;  // one letter per tick from a pause on: s sleeps, - goes on
  };
  for (const Case& c : {Case{16'667, 10'000, "s-s-s-s-"}, Case{16'667, 20'000, "ssssssss"},
                        Case{6'944, 10'000, "ssssssss"}, Case{0, 10'000, "ssssssss"},
                        Case{33'333, 10'000, "s---s---"}}) {
    SharedWakeUps w;
    w.setInterval(c.interval);
    std::string got;
    for (int64_t tick = 1; tick <= 8; ++tick) got += w.sleeps(tick * c.period) ? 's' : '-';
    EXPECT_EQ(got, c.sleeps) << c.interval << " " << c.period;
  }
  // After a pause the first tick sleeps, also where its deadline lies
  // before the one slept to last (the schedule started again).
  SharedWakeUps w;
  w.setInterval(16'667);
  EXPECT_TRUE(w.sleeps(100'000));
  EXPECT_FALSE(w.sleeps(110'000));
  w.restart();
  EXPECT_TRUE(w.sleeps(105'000));
  EXPECT_TRUE(w.sleeps(50'000));
  EXPECT_FALSE(w.sleeps(60'000));
}

}  // namespace
}  // namespace zerath
