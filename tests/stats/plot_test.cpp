/*
 * Draws the example block into a PNG, reads it back and probes single pixels, then tests the axis
 * and label arithmetic without an image. Expected positions are computed from the plot's layout
 * constants instead of fixed pixel numbers. Both scatter axes are logarithmic and share one span,
 * whose ends are held as powers of ten.
 */
#include "stats/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/png/png_writer.h"
#include "stats/results_file.h"
#include "stats_fixtures.h"
#include "support/scratch_dir.h"

namespace zerath::stats {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
Rgb shown(int r6, int g6, int b6) { return {to8Bit(r6), to8Bit(g6), to8Bit(b6)}; }

TEST(Plot, PngOfTheExampleBlockHasItsAxesAndItsPoints) {
  Analysis analysis = analyse(parseResultsText(test_support::exampleBlock(), "r.txt").blocks);
  zerath::test_support::ScratchFolder folder("zerath-stats-plot");
  std::string path = (folder / "plot.png").string();
  std::string why;
  ASSERT_TRUE(writePlot(path, analysis, why)) << why;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(readRgbPng(path, width, height, rgb, why)) << why;
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  // Pixels lie row by row, three bytes each: (635, 475) starts at byte (475 * 640 + 635) * 3 =
  // 913905. There is no range check here, hence the size assertions before it.
  auto at = [&](int x, int y) {
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  };
  const Rgb paper = shown(63, 63, 63), ink = shown(0, 0, 0), point = shown(0, 16, 52);
  EXPECT_EQ(at(635, 475), paper);
  // The axes: left edge and bottom edge of the scatter.
  for (int y = kScatterTop; y <= kScatterBottom; ++y) ASSERT_EQ(at(kPlotLeft, y), ink) << y;
  for (int x = kPlotLeft; x <= kPlotRight; ++x) ASSERT_EQ(at(x, kScatterBottom), ink) << x;
  // Rates 3.2 to 42 and estimates 4 to 35: both axes run from 1 to 100.
  // The row of 41.9 per second (drawn as 41.87, as its error tells) has
  // the estimate 35; 12.3 has 10.
  double y = kScatterBottom - std::log10(35.0) / 2 * (kScatterBottom - kScatterTop);
  double x = kPlotLeft + std::log10(41.87) / 2 * (kPlotRight - kPlotLeft);
  EXPECT_EQ(at(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), point)
      << x << " " << y;
  double y10 = kScatterBottom - std::log10(10.0) / 2 * (kScatterBottom - kScatterTop);
  // The block prints 12.3, but an error of -19.0 % for the estimate 10 needs a rate near 10 / 0.81
  // = 12.35; 12.3 itself would give -18.7 %.
  double x12 = kPlotLeft + std::log10(12.344) / 2 * (kPlotRight - kPlotLeft);
  EXPECT_EQ(at(static_cast<int>(std::lround(x12)), static_cast<int>(std::lround(y10))), point);
  // The session panel has its axis too.
  for (int y2 = kTrendTop; y2 <= kTrendBottom; ++y2) ASSERT_EQ(at(kPlotLeft, y2), ink) << y2;
}

TEST(Plot, AxesSpanTheWholeDecadesOfTheData) {
  LogAxes axes = scatterAxes(analyse(parseResultsText(test_support::exampleBlock(), "r").blocks));
  EXPECT_EQ(axes.low, 0);
  EXPECT_EQ(axes.high, 2);
  std::string text = test_support::exampleBlock();
  // The new text has the same 32 characters, so the columns stay aligned; 150 lies above 100 and
  // pushes the high end to 10^3.
  text.replace(text.find("   41.9   |   35.0    |   -16.4%"), 32,
               "   41.9   |  150.0    |   258.2%");
  text.replace(text.find("    3.2   |    4.0    |    24.6%"), 32,
               "    0.3   |    0.0    |  -100.0%");
  axes = scatterAxes(analyse(parseResultsText(text, "r").blocks));
  EXPECT_EQ(axes.low, -1);  // the rate 0.3; the estimate of 0 has no place on it
  EXPECT_EQ(axes.high, 3);
  EXPECT_DOUBLE_EQ(scatterColumn(axes, 0.1), kPlotLeft);
  EXPECT_DOUBLE_EQ(scatterRow(axes, 1000), kScatterTop);
}

TEST(Plot, SessionNumbersNeverOverlapAtAnyNumberOfSessions) {
  // Tries each count up to 300, then every 37th to keep the run short.
  for (size_t n = 1; n <= 20000; n += (n < 300 ? 1 : 37)) {
    const std::vector<size_t> labelled = labelledSessions(n);
    ASSERT_FALSE(labelled.empty());
    ASSERT_EQ(labelled.front(), 0u);
    // Sparse, but never so sparse that the axis says little.
    ASSERT_GE(labelled.size(), std::min<size_t>(n, 5)) << n;
    for (size_t i = 1; i < labelled.size(); ++i) {
      const std::string left = std::to_string(labelled[i - 1] + 1),
                        right = std::to_string(labelled[i] + 1);
      // A label is centred on its column and gets one pixel of margin, so neighbours must be more
      // than two pixels apart.
      const double leftEnd = sessionColumn(labelled[i - 1], n) + plotTextWidth(left) / 2.0 + 1;
      const double rightStart = sessionColumn(labelled[i], n) - plotTextWidth(right) / 2.0 - 1;
      ASSERT_LT(leftEnd, rightStart) << n << " sessions, labels " << left << " and " << right;
    }
  }
}

}  // namespace
}  // namespace zerath::stats
