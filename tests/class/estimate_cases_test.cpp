// A phone sends the text its field holds; the room takes from it the
// estimate the program's own field would take (the table of typed estimates).
#include <gtest/gtest.h>

#include "class/room/estimate.h"
#include "support/number_entry_cases.h"

namespace zerath::classroom {
namespace {

TEST(EstimateCases, TheRoomTakesWhatTheProgramsFieldTakes) {
  const auto cases = test_support::readNumberEntryCases();
  ASSERT_FALSE(cases.empty());
  for (const test_support::EntryCase& c : cases)
    EXPECT_EQ(parseEstimate(c.text), c.value) << c.keys;
}

}  // namespace
}  // namespace zerath::classroom
