#include "core/minute_marks.h"

#include <gtest/gtest.h>

namespace zerath {
namespace {

// The clock's hundredths around the first marks: a mark is reached on its
// hundredth exactly, and counts until the next one.
TEST(MinuteMarksTest, MarksAreTheMiddlesOfTheMinutes) {
  struct Case {
    int64_t hundredths;
    bool mark;
    int64_t reached;
  };
  const Case cases[] = {{0, false, 0},    {2999, false, 0}, {3000, true, 1},  {3001, false, 1},
                        {8999, false, 1}, {9000, true, 2},  {6000, false, 1}, {357000, true, 60}};
  for (const Case& c : cases) {
    EXPECT_EQ(isMark(c.hundredths), c.mark) << c.hundredths;
    EXPECT_EQ(marksReached(c.hundredths), c.reached) << c.hundredths;
  }
}

TEST(MinuteMarksTest, AMinuteTakesAWholeNumberOfTicksAtEverySpeed) {
  EXPECT_EQ(minuteTicks(1), 6000.0);
  EXPECT_EQ(minuteTicks(2), 3000.0);
  EXPECT_EQ(minuteTicks(3), 2000.0);
}

}  // namespace
}  // namespace zerath
