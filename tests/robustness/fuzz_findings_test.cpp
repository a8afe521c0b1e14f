// What the fuzzers of tests/fuzz found, replayed through the same checks,
// with the neighbours of each finding that matter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz/options_property.h"
#include "meteors/radiant.h"
#include "shell/options.h"

namespace zerath::robust {
namespace {

// A radiant far below and left of the screen is more than 1600 pixels from
// its farthest corner (up to 1810 at -100 -100).  The fuzzer's first
// properties said 1600 was the limit; the program was right, the bound was
// not, and the properties now follow the screen's corners.
TEST(FuzzFindings, RadiantFarFromTheScreenKeepsItsGeometry) {
  const std::vector<std::vector<std::string>> lines = {
      {"-rp", "-93", "-79"},  // the finding
      {"-rp", "-100", "-100"},       {"-rp", "100", "100"}, {"-rp", "100", "-100"},
      {"-rp", "-100", "100"},        {"-rp", "-32", "-30"},  // X = 0 below the screen
      {"-rp", "31.9", "30"},                                 // X = 639 above it
      {"-rp", "31.95", "-30"},                               // 639 < X < 640 below: a corner case
      {"-rp", "-32.00000001", "10"},                         // just left of the screen
      {"-rp", "-50", "24"},                                  // beside the top row
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line[1] + " " + line[2]);
    EXPECT_EQ(fuzz::optionsFault(line), "");
  }
  Options o;
  ASSERT_EQ(parseOptionWords({"-rp", "-93", "-79"}, o), ParseOutcome::Valid);
  RadiantGeometry g;
  deriveRadiantGeometry(o, g);
  EXPECT_NEAR(g.dist_max, 1618.2837, 1e-4);  // to the corner (639, 479) from (-610, -550)
}

}  // namespace
}  // namespace zerath::robust
