#pragma once
// The picture of --plot: on top a log-log scatter of the estimates against
// the logged rate with the line of perfect estimates and the fitted curve,
// under it the RMS error of each session.  Drawn with the program's own
// raster and font.
#include <string>
#include <vector>

#include "core/raster.h"
#include "stats/report.h"

namespace zerath::stats {

// Both panels, in pixels; the axes run along the left and bottom edges.
constexpr int kPlotLeft = 70;
constexpr int kPlotRight = 620;
constexpr int kScatterTop = 40;
constexpr int kScatterBottom = 320;
constexpr int kTrendTop = 385;
constexpr int kTrendBottom = 455;

// Colour numbers of the picture (each shown with the palette entry of
// the same number).
enum PlotColour {
  kPaper = 0,
  kInk = 1,
  kGrid = 2,
  kPerfectLine = 3,
  kPoint = 4,
  kFitCurve = 5,
  kTrend = 6,
};

// Both axes of the scatter span the same whole decades, from 10^low to
// 10^high, so that the line of perfect estimates is the diagonal.
struct LogAxes {
  int low = -1;
  int high = 2;
};
LogAxes scatterAxes(const Analysis& analysis);
// Pixel column and row of a rate on those axes (not clipped).
double scatterColumn(const LogAxes& axes, double rate);
double scatterRow(const LogAxes& axes, double rate);

// The session panel: the pixel column of session k (from 0) of n, and the
// sessions that carry a number below the axis, so spaced that no two
// numbers ever overlap, however many sessions there are.
double sessionColumn(size_t k, size_t n);
std::vector<size_t> labelledSessions(size_t n);
// The width of a text in the plot's font, in pixels.
int plotTextWidth(const std::string& s);

void drawPlot(Raster& raster, const Analysis& analysis);
// Draws the plot into a PNG file (plot_file.cpp).
bool writePlot(const std::string& path, const Analysis& analysis, std::string& why);

}  // namespace zerath::stats
