/*
 * Draws an analysis as two panels on a raster: a log-log scatter of estimates against rates, and
 * below it the RMS error of each session in order of time. drawPlot sets the palette and line
 * style, then calls drawScatter and drawTrend. scatterAxes chooses whole decades that hold the
 * data, and scatterColumn and scatterRow place grid, curves and points by the same axes, so they
 * line up. The drawing colour is state of the raster that helpers change, so code sets it again
 * before its own lines.
 */
#include "stats/plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/rounding.h"
#include "display/palette.h"
#include "display/text.h"

namespace zerath::stats {

namespace {

constexpr int kCharWidth = 8;

void setPalette(Raster& raster) {
  struct Entry {
    int colour, red, green, blue;
  };
  // kPoint and kTrend look alike but keep separate numbers, so either can be recoloured alone.
  const Entry entries[] = {
      {kPaper, 63, 63, 63}, {kInk, 0, 0, 0},       {kGrid, 54, 54, 54}, {kPerfectLine, 30, 30, 30},
      {kPoint, 0, 16, 52},  {kFitCurve, 56, 8, 0}, {kTrend, 0, 16, 52},
  };
  for (const Entry& e : entries) {
    raster.setRgbPalette(e.colour, e.red, e.green, e.blue);
    raster.setPalette(e.colour, e.colour);
  }
}

// x and y are narrowed to 16 bits for drawText. The raster is left in this colour.
void text(Raster& raster, int x, int y, const std::string& s, int colour = kInk) {
  raster.setColor(colour);
  drawText(raster, static_cast<int16_t>(x), static_cast<int16_t>(y), s);
}
int textWidth(const std::string& s) { return plotTextWidth(s); }

// A square of 3 x 3 pixels centred on (x, y).
void marker(Raster& raster, int x, int y, int colour) {
  setSolidFill(raster, colour);
  raster.bar(x - 1, y - 1, x + 1, y + 1);
}

// Built by appending: g++ 12 warns falsely (-Wrestrict) on "text" + string.
std::string decadeLabel(int decade) {
  // Decade 2 gives "1" and two zeros, 100. Decade -3 gives "0.", two zeros and "1", 0.001; the
  // digit 1 itself takes the last place, hence one zero fewer than the decade.
  std::string label = decade >= 0 ? "1" : "0.";
  if (decade >= 0) return label.append(static_cast<size_t>(decade), '0');
  return label.append(static_cast<size_t>(-decade - 1), '0').append("1");
}

// Draws a grid line and a label at both ends of the range and at each decade between. The last
// decade gets no minor ticks, as they would lie outside the panel.
void drawScatterFrame(Raster& raster, const LogAxes& axes, bool againstShown) {
  for (int d = axes.low; d <= axes.high; ++d) {
    double rate = std::pow(10.0, d);
    int x = roundToInt(scatterColumn(axes, rate)), y = roundToInt(scatterRow(axes, rate));
    raster.setColor(kGrid);
    raster.line(x, kScatterTop, x, kScatterBottom);
    raster.line(kPlotLeft, y, kPlotRight, y);
    std::string label = decadeLabel(d);
    // Labels under the panel are centred on their grid line; those at the left end 6 pixels before
    // the axis.
    text(raster, x - textWidth(label) / 2, kScatterBottom + 6, label);
    text(raster, kPlotLeft - 6 - textWidth(label), y - 4, label);
    // Minor ticks at 2 to 9 times the decade.
    for (int m = 2; m <= 9 && d < axes.high; ++m) {
      int mx = roundToInt(scatterColumn(axes, m * rate)),
          my = roundToInt(scatterRow(axes, m * rate));
      raster.setColor(kInk);
      raster.line(mx, kScatterBottom, mx, kScatterBottom - 3);
      raster.line(kPlotLeft, my, kPlotLeft + 3, my);
    }
  }
  text(raster, 10, 4,
       againstShown ? "Estimate against rate shown, meteors per second (log-log)"
                    : "Estimate against logged rate, meteors per second (log-log)");
  text(raster, 10, kScatterTop - 14, "estimate");
  std::string xLabel = againstShown ? "rate shown (logged where not recorded)" : "logged rate";
  text(raster, (kPlotLeft + kPlotRight) / 2 - textWidth(xLabel) / 2, kScatterBottom + 18, xLabel);
}

// A curve y = f(x) across the scatter, one segment per pixel column, kept
// inside the panel.
template <typename Curve>
void drawCurve(Raster& raster, const LogAxes& axes, int colour, Curve curve) {
  // rowAt undoes scatterColumn to find the rate of a column: with axes from 0 to 2, the middle
  // column stands for 10^1 = 10. span is a double, so the division keeps its fraction.
  raster.setColor(colour);
  double span = axes.high - axes.low;
  auto rowAt = [&](int column) {
    double rate = std::pow(10.0, axes.low + span * (column - kPlotLeft) / (kPlotRight - kPlotLeft));
    return scatterRow(axes, curve(rate));
  };
  double previous = rowAt(kPlotLeft);
  for (int x = kPlotLeft + 1; x <= kPlotRight; ++x) {
    double row = rowAt(x);
    auto inside = [](double y) { return y >= kScatterTop && y <= kScatterBottom; };
    // A segment with either end outside is left out whole, not clipped, so a curve may stop up to
    // one column short of the frame.
    if (inside(previous) && inside(row))
      raster.line(x - 1, roundToInt(previous), x, roundToInt(row));
    // Updated even when nothing was drawn, so that a curve coming back into the panel starts from
    // the neighbouring column.
    previous = row;
  }
}

// plotted and zeros are counted while the points are drawn, so the legend has to come after them.
void drawLegend(Raster& raster, const Analysis& a, int plotted, int zeros) {
  int x = kPlotLeft + 12, y = kScatterTop + 8;
  marker(raster, x + 6, y + 3, kPoint);
  text(raster, x + 20, y,
       std::to_string(plotted) + " estimates" +
           (zeros ? " (" + std::to_string(zeros) + " of 0 not shown)" : ""));
  y += 13;
  raster.setColor(kPerfectLine);
  raster.line(x, y + 3, x + 12, y + 3);
  text(raster, x + 20, y, "perfect estimates");
  if (a.fit.valid) {
    y += 13;
    raster.setColor(kFitCurve);
    raster.line(x, y + 3, x + 12, y + 3);
    char fit[96];
    std::snprintf(fit, sizeof fit, "fit: estimate = %.3g * rate^%.3f", a.fit.a, a.fit.b);
    text(raster, x + 20, y, fit);
  }
}

void drawScatter(Raster& raster, const Analysis& a) {
  LogAxes axes = scatterAxes(a);
  drawScatterFrame(raster, axes, a.calibration.againstShown);
  drawCurve(raster, axes, kPerfectLine, [](double rate) { return rate; });
  if (a.fit.valid) drawCurve(raster, axes, kFitCurve, [&](double rate) { return a.fit.at(rate); });
  // The axes over the curves, the points over the axes: an estimate at
  // the lowest decade stays visible.
  raster.setColor(kInk);
  raster.line(kPlotLeft, kScatterTop, kPlotLeft, kScatterBottom);
  raster.line(kPlotLeft, kScatterBottom, kPlotRight, kScatterBottom);
  int plotted = 0, zeros = 0;
  // Each estimate against the rate it was fitted to: the rate shown where
  // the record gives it, else the logged one.
  for (const Observation& o : a.observations) {
    // An estimate of 0 has no place on a logarithmic axis; it is only counted for the legend.
    if (o.estimated <= 0) {
      ++zeros;
      continue;
    }
    marker(raster, roundToInt(scatterColumn(axes, o.target())),
           roundToInt(scatterRow(axes, o.estimated)), kPoint);
    ++plotted;
  }
  drawLegend(raster, a, plotted, zeros);
}

// Works without sessions too: the loops over n do not run, and sessionColumn, which divides by n,
// is not called.
void drawTrend(Raster& raster, const Analysis& a) {
  size_t n = a.chronological.size();
  double highest = 0;
  for (size_t i : a.chronological) highest = std::max(highest, a.blocks[i].printedRms);
  // Rounds up to a multiple of 10: 23.4 gives ceil(2.34) * 10 = 30. The minimum of 10 keeps row
  // from dividing by 0 when all errors are 0.
  double top = std::max(10.0, std::ceil(highest / 10) * 10);
  auto column = [&](size_t k) { return roundToInt(sessionColumn(k, n)); };
  auto row = [&](double rms) {
    return roundToInt(kTrendBottom - rms / top * (kTrendBottom - kTrendTop));
  };
  raster.setColor(kGrid);
  raster.line(kPlotLeft, row(top / 2), kPlotRight, row(top / 2));
  raster.line(kPlotLeft, row(top), kPlotRight, row(top));
  raster.setColor(kInk);
  raster.line(kPlotLeft, kTrendTop, kPlotLeft, kTrendBottom);
  raster.line(kPlotLeft, kTrendBottom, kPlotRight, kTrendBottom);
  text(raster, 10, kTrendTop - 28, "RMS error per session in %");
  for (double v : {0.0, top / 2, top}) {
    // top is a multiple of 10, so its half is whole and the cast loses nothing.
    std::string label = std::to_string(static_cast<int>(v));
    text(raster, kPlotLeft - 6 - textWidth(label), row(v) - 4, label);
  }
  for (size_t k : labelledSessions(n)) {
    // Sessions are numbered from 1 on the axis but from 0 in the code.
    std::string label = std::to_string(k + 1);
    text(raster, column(k) - textWidth(label) / 2, kTrendBottom + 6, label);
  }
  // value gets an index into a.blocks, not the place in time; chronological translates between
  // them.
  auto series = [&](int colour, auto value) {
    for (size_t k = 0; k < n; ++k) {
      int x = column(k), y = row(value(a.chronological[k]));
      if (k > 0) {
        raster.setColor(colour);
        raster.line(column(k - 1), row(value(a.chronological[k - 1])), x, y);
      }
      marker(raster, x, y, colour);
    }
  };
  series(kTrend, [&](size_t i) { return a.blocks[i].printedRms; });
}

}  // namespace

// Every character takes 8 pixels, less the last column of the last one: three characters are 23
// wide. An empty string gives -1.
int plotTextWidth(const std::string& s) { return static_cast<int>(s.size()) * kCharWidth - 1; }

double sessionColumn(size_t k, size_t n) {
  // Each of n equal strips has its session at the centre: with n = 4 the first lies at 1/8 of the
  // width and the last at 7/8. n must not be 0.
  return kPlotLeft + (k + 0.5) * (kPlotRight - kPlotLeft) / static_cast<double>(n);
}

// Steps of 1, 2, 5, 10, 20, 50, ...: the first whose spacing leaves room
// for the widest number and a gap.
std::vector<size_t> labelledSessions(size_t n) {
  std::vector<size_t> labelled;
  if (n == 0) return labelled;
  constexpr int kGap = 6;
  // The width of n itself serves for every label, as no session number has more digits.
  const double room = plotTextWidth(std::to_string(n)) + kGap;
  const double perSession = (kPlotRight - kPlotLeft) / static_cast<double>(n);
  size_t step = 1;
  // For 100 sessions the room is 23 + 6 = 29 pixels. At 4 pixels per session, steps 1, 2 and 5
  // give 4, 8 and 20, too little; step 10 gives 40 and ends both loops, so the labels read 1, 11,
  // 21 and so on.
  for (size_t decade = 1; step * perSession < room; decade *= 10)
    for (size_t m : {1, 2, 5})
      if ((step = m * decade) * perSession >= room) break;
  for (size_t k = 0; k < n; k += step) labelled.push_back(k);
  return labelled;
}

// Covers both coordinates with one range, so the perfect line is the diagonal. Rates from 0.3 to
// 45 have logarithms of about -0.52 and 1.65, which gives the decades -1 to 2, that is 0.1 to 100.
LogAxes scatterAxes(const Analysis& a) {
  double lowest = 0, highest = 0;
  bool any = false;
  auto include = [&](double rate) {
    if (rate <= 0) return;
    lowest = any ? std::min(lowest, rate) : rate;
    highest = any ? std::max(highest, rate) : rate;
    any = true;
  };
  for (const Observation& o : a.observations) {
    include(o.estimated);
    include(o.target());
  }
  LogAxes axes;
  if (!any) return axes;
  // A tiny margin keeps a rate of exactly 10 from sitting on the frame's
  // lower edge only because of rounding in log10.
  axes.low = static_cast<int>(std::floor(std::log10(lowest) + 1e-9));
  axes.high = static_cast<int>(std::ceil(std::log10(highest) - 1e-9));
  // Data all at exactly 10 gives 1 for both ends; one more decade keeps the divisions by high -
  // low from failing.
  if (axes.high <= axes.low) axes.high = axes.low + 1;
  return axes;
}

// rate must be above 0. On axes from -1 to 2 a rate of 1 lies a third of the way across.
double scatterColumn(const LogAxes& axes, double rate) {
  return kPlotLeft +
         (std::log10(rate) - axes.low) / (axes.high - axes.low) * (kPlotRight - kPlotLeft);
}

double scatterRow(const LogAxes& axes, double rate) {
  // Subtracted because rows count downwards while rates grow upwards.
  return kScatterBottom -
         (std::log10(rate) - axes.low) / (axes.high - axes.low) * (kScatterBottom - kScatterTop);
}

void drawPlot(Raster& raster, const Analysis& analysis) {
  setPalette(raster);
  raster.clearViewPort();
  // Set once for both panels; no helper here changes the style.
  raster.setLineStyle(1);
  drawScatter(raster, analysis);
  drawTrend(raster, analysis);
}

}  // namespace zerath::stats
