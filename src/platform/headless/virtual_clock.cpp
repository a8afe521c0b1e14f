#include "platform/headless/virtual_clock.h"

namespace zerath {

TimeOfDay VirtualClock::timeOfDay() {
  constexpr int64_t kDay = int64_t{86400} * 1000000;
  int64_t t = (startOfDay_ + now_) % kDay;
  int64_t hundredths = t / 10000;
  TimeOfDay tod;
  tod.hundredth = static_cast<int16_t>(hundredths % 100);
  tod.second = static_cast<int16_t>((hundredths / 100) % 60);
  tod.minute = static_cast<int16_t>((hundredths / 6000) % 60);
  tod.hour = static_cast<int16_t>(hundredths / 360000);
  return tod;
}

}  // namespace zerath
