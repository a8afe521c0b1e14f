#include "platform/posix/real_clock.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zerath {
namespace {

// Sets the time zone for one test and puts the old one back.
class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> old_;
};

// The readings of the clock at known instants, in two time zones (given
// as rules, so that no zone files are needed).
TEST(RealClock, LocalDateAndTimeOfKnownInstants) {
  struct Case {
    const char* tz;
    int64_t unixSeconds, nanos;
    Date date;
    TimeOfDay time;
  };
  const Case cases[] = {
      {"UTC0", 1797973447, 890'000'000, {2026, 12, 22}, {21, 4, 7, 89}},
      {"UTC0", 1798761599, 999'999'999, {2026, 12, 31}, {23, 59, 59, 99}},
      {"UTC0", 1709164800, 9'999'999, {2024, 2, 29}, {0, 0, 0, 0}},
      // An hour ahead in winter, the last second of the year is past midnight.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1798761599, 0, {2027, 1, 1}, {0, 59, 59, 0}},
      // Two hours ahead in summer.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1782907200, 500'000'000, {2026, 7, 1}, {14, 0, 0, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tz << " " << c.unixSeconds);
    TimeZone zone(c.tz);
    const LocalTime t = localTimeAt(c.unixSeconds, c.nanos);
    EXPECT_EQ(t.date.year, c.date.year);
    EXPECT_EQ(t.date.month, c.date.month);
    EXPECT_EQ(t.date.day, c.date.day);
    EXPECT_EQ(t.time.hour, c.time.hour);
    EXPECT_EQ(t.time.minute, c.time.minute);
    EXPECT_EQ(t.time.second, c.time.second);
    EXPECT_EQ(t.time.hundredth, c.time.hundredth);
  }
}

// Correctness, not speed: a wait never ends before its deadline, and a wait
// of nothing does not sleep at all.
TEST(RealClock, WaitNeverEndsEarly) {
  RealClock clock;
  const int64_t before = clock.monotonicMicros();
  clock.waitMillis(3);
  const int64_t after = clock.monotonicMicros();
  EXPECT_GE(after - before, 3000);
  clock.waitMillis(0);
  clock.waitMillis(-5);
  EXPECT_GE(clock.monotonicMicros(), after);
}

TEST(RealClock, SeedsDifferFromCallToCall) {
  RealClock clock;
  EXPECT_NE(clock.randomSeed(), clock.randomSeed());
}

// A given seed (a fixed sky for tests) replaces the clock's, every time,
// 0 included.
TEST(RealClock, GivenSeedIsHandedOutInsteadOfTheClocks) {
  for (uint64_t seed : {uint64_t{0}, uint64_t{7}, UINT64_MAX}) {
    RealClock clock(seed);
    EXPECT_EQ(clock.randomSeed(), seed);
    EXPECT_EQ(clock.randomSeed(), seed);
  }
}

}  // namespace
}  // namespace zerath
