// A block from plain data: nothing but the options, the start and the rows.
#include "activities/results_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace zerath {
namespace {

TEST(ResultsBlockFromRows, NeedsNoWorld) {
  Options options;
  options.speed = 3;
  options.beep = true;
  // The parameter line prints option units, so the pixels are converted back: (-180 - 320) / 10 =
  // -50 here, and (740 - 240) / 10 = 50 for rady.
  options.radx = 320 - 500;  // in pixels, as the program holds it after start-up
  options.rady = 240 + 500;
  const std::vector<ResultRow> rows = {{2.0, 1.0}, {4.0, 5.0}};
  // The rows are off by -50% and 25%: their mean is -12.5%, and the root of (2500 + 625) / 2 is
  // 39.5%. The 99 in the start time is not printed.
  EXPECT_EQ(resultsBlock(options, Moment{{2025, 1, 2}, {23, 5, 0, 99}}, rows),
            "date      : 2025/1/2  23:5:0\r\n"
            "parameters: -s 3 -r 2.0 -v 50 -rp -50 50 -pt 3 -st 300 -b\r\n"
            "----------+-----------+-----------\r\n"
            "simulated | estimated | rel. error\r\n"
            "----------+-----------+-----------\r\n"
            "    2.0   |    1.0    |   -50.0%\r\n"
            "    4.0   |    5.0    |    25.0%\r\n"
            "----------+-----------+-----------\r\n"
            "mean error        : -12.5%\r\n"
            "mean squared error:  39.5%\r\n"
            "\r\n");
}

TEST(ResultsBlockFromRows, Figures) {
  struct Case {
    std::vector<ResultRow> rows;
    int count;
    double mean, rms;
  };
  // No rows must give zeros, not the result of dividing by a count of zero. In the last case the
  // errors are 200% and -100%, so the mean is 50 and the root of (40000 + 10000) / 2 is 158.11.
  const Case cases[] = {
      {{}, 0, 0, 0},
      {{{10, 10}}, 1, 0, 0},
      {{{2, 1}, {4, 5}}, 2, -12.5, 39.528470752104745},
      {{{1, 3}, {1, 0}}, 2, 50, 158.11388300841898},
  };
  for (const Case& c : cases) {
    const ErrorFigures f = errorFigures(c.rows);
    EXPECT_EQ(f.rows, c.count);
    EXPECT_DOUBLE_EQ(f.meanError, c.mean) << c.count;
    EXPECT_DOUBLE_EQ(f.rmsError, c.rms) << c.count;
  }
  // A single error is a fraction, whereas errorFigures reports percentages.
  EXPECT_DOUBLE_EQ(relativeError(4, 5), 0.25);
}

}  // namespace
}  // namespace zerath
