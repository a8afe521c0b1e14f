/*
 * Derives date and time of day from one count of microseconds, the start of the day plus the time
 * passed. The quotient by a day's length moves the date, through a day number and back; the
 * remainder gives the time.
 */
#include "platform/headless/virtual_clock.h"

namespace zerath {
namespace {

constexpr int64_t kMicrosPerDay = int64_t{86400} * 1000000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the
// well-known era-based conversion, exact for every year).
int64_t daysFromCivil(const Date& d) {
  // The year is taken to begin in March, which puts the leap day last; January 1970 counts as
  // month 10 of 1969.
  int64_t y = d.year - (d.month <= 2);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date civilFromDays(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  Date d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2));
  return d;
}

}  // namespace

Date VirtualClock::today() {
  int64_t daysPassed = (startOfDay_ + now_) / kMicrosPerDay;
  if (daysPassed == 0) return date_;
  return civilFromDays(daysFromCivil(date_) + daysPassed);
}

TimeOfDay VirtualClock::timeOfDay() {
  int64_t t = (startOfDay_ + now_) % kMicrosPerDay;
  // For example, 3723450000 microseconds are 372345 hundredths, which is 1:02:03.45.
  int64_t hundredths = t / 10000;
  TimeOfDay tod;
  tod.hundredth = static_cast<int16_t>(hundredths % 100);
  tod.second = static_cast<int16_t>((hundredths / 100) % 60);
  tod.minute = static_cast<int16_t>((hundredths / 6000) % 60);
  tod.hour = static_cast<int16_t>(hundredths / 360000);
  return tod;
}

}  // namespace zerath
