#include "core/rounding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zerath {
namespace {

// Halves go to the even neighbour, on both sides of zero, and the
// conversion agrees with the maths library's rounding wherever the result
// fits.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double z;
    int32_t want;
  };
  for (const Case& c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{-3.5, -4}, Case{0.5, 0},
                        Case{-0.5, 0}, Case{1.4999999, 1}, Case{-7.6, -8}, Case{639.5, 640},
                        Case{2147483646.5, 2147483646}, Case{-2147483647.5, -2147483648}})
    EXPECT_EQ(roundToInt(c.z), c.want) << c.z;
  for (double z = -1000; z <= 1000; z += 0.125)
    ASSERT_EQ(roundToInt(z), static_cast<int32_t>(std::nearbyint(z))) << z;
}

}  // namespace
}  // namespace zerath
