#include "stats/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

namespace zerath::stats {

namespace {

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string dateText(const LogDateTime& w) {
  return std::to_string(w.year) + "/" + std::to_string(w.month) + "/" + std::to_string(w.day) +
         "  " + std::to_string(w.hour) + ":" + std::to_string(w.minute) + ":" +
         std::to_string(w.second);
}

std::string plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void printBlock(std::ostream& out, size_t number, const LogBlock& block, const BlockStats& stats) {
  out << "block " << number << ": " << block.file << " line " << block.line << "\n";
  out << "  date      : " << dateText(block.when) << "\n";
  out << "  parameters: " << block.parameters << "\n";
  out << "  estimates : " << block.rows.size() << "\n";
  out << "  against the logged rate: mean error " << format("%5.1f", block.printedMean)
      << " %, RMS error " << format("%5.1f", block.printedRms)
      << " %  (from the rows: " << format("%.1f", stats.rowsMean) << " %, "
      << format("%.1f", stats.rowsRms) << " %)\n";
  if (!stats.summaryConsistent)
    out << "  note: the block's own two lines do not follow from its rows; the file may have been "
           "edited\n";
}

void printOverall(std::ostream& out, const Analysis& a) {
  size_t estimates = 0, zeros = 0;
  double loggedSquares = 0, loggedSum = 0;
  for (size_t i = 0; i < a.blocks.size(); ++i)
    for (size_t k = 0; k < a.blocks[i].rows.size(); ++k) {
      double logged = a.blocks[i].rows[k].percent;
      loggedSum += logged;
      loggedSquares += logged * logged;
      ++estimates;
      zeros += a.blocks[i].rows[k].estimated == 0;
    }
  double n = static_cast<double>(estimates);
  out << "all blocks: " << plural(a.blocks.size(), "block", "blocks") << ", "
      << plural(estimates, "estimate", "estimates") << "\n";
  out << "  against the logged rate (from the rows): mean error " << format("%5.1f", loggedSum / n)
      << " %, RMS error " << format("%5.1f", std::sqrt(loggedSquares / n)) << " %\n";
  out << "personal calibration";
  if (zeros) out << " (" << plural(zeros, "estimate", "estimates") << " of 0 left out)";
  out << ":\n";
  const PowerFit& fit = a.fit;
  if (!fit.valid) {
    out << "  not enough estimates above 0 at different rates for a fit\n";
    return;
  }
  out << "  estimate = " << format("%.3g", fit.a) << " * rate^" << format("%.3f", fit.b) << "  ("
      << plural(static_cast<size_t>(fit.points), "estimate", "estimates") << ", rates "
      << format("%.1f", fit.lowestRate) << " to " << format("%.1f", fit.highestRate)
      << " per second, scatter about the fit x/ " << format("%.2f", std::exp(fit.logScatter))
      << ")\n";
  std::vector<double> rates = ratesToDescribe(fit);
  out << "  you estimate ";
  for (size_t i = 0; i < rates.size(); ++i) {
    if (i) out << (i + 1 == rates.size() ? " and " : ", ");
    out << describeAt(fit, rates[i]);
  }
  out << "\n";
  if (fit.b > 0) {
    out << "  to correct a count, multiply it by";
    for (size_t i = 0; i < rates.size(); ++i) {
      if (i) out << (i + 1 == rates.size() ? " and" : ",");
      out << " " << format("%.2f", rates[i] / fit.at(rates[i])) << " at " << rateText(rates[i])
          << " per second";
    }
    out << ";\n  in general: true rate = (estimate / " << format("%.3g", fit.a) << ")^(1/"
        << format("%.3f", fit.b) << ")\n";
  }
}

void printTrend(std::ostream& out, const Analysis& a) {
  out << "RMS error, session by session (in date order):\n";
  std::vector<double> rms;
  for (size_t k = 0; k < a.chronological.size(); ++k) {
    size_t i = a.chronological[k];
    rms.push_back(a.blocks[i].printedRms);
    char row[160];
    std::snprintf(row, sizeof row, "  %3zu  %-20s %4zu estimates  %5.1f %%\n", k + 1,
                  dateText(a.blocks[i].when).c_str(), a.blocks[i].rows.size(),
                  a.blocks[i].printedRms);
    out << row;
  }
  if (rms.size() < 2) {
    out << "  trend: one session only, no trend yet\n";
    return;
  }
  double slope = trendPerStep(rms);
  // The least-squares slope, so that one odd session does not decide it.
  std::string range = "over " + std::to_string(rms.size()) + " sessions (first " +
                      format("%.1f", rms.front()) + " %, last " + format("%.1f", rms.back()) +
                      " %)";
  if (std::fabs(slope) < 0.05)
    out << "  trend: steady " << range << "\n";
  else
    out << "  trend: " << (slope < 0 ? "falling" : "rising") << " by "
        << format("%.1f", std::fabs(slope)) << " points per session " << range << "\n";
}

// A CSV field: quoted when it holds a separator, a quote or a line end.
std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string quoted = "\"";
  for (char c : s) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

Analysis analyse(std::vector<LogBlock> blocks) {
  Analysis a;
  a.blocks = std::move(blocks);
  std::vector<RatePair> pairs;
  for (const LogBlock& block : a.blocks) {
    a.stats.push_back(analyseBlock(block));
    for (size_t k = 0; k < block.rows.size(); ++k)
      pairs.push_back({a.stats.back().rows[k].simulated, block.rows[k].estimated});
  }
  a.chronological.resize(a.blocks.size());
  std::iota(a.chronological.begin(), a.chronological.end(), size_t{0});
  std::stable_sort(a.chronological.begin(), a.chronological.end(),
                   [&](size_t x, size_t y) { return a.blocks[x].when < a.blocks[y].when; });
  a.fit = fitPower(pairs);
  return a;
}

double trendPerStep(const std::vector<double>& values) {
  size_t n = values.size();
  if (n < 2) return 0;
  double mx = (n - 1) / 2.0;
  double my = std::accumulate(values.begin(), values.end(), 0.0) / n;
  double sxx = 0, sxy = 0;
  for (size_t i = 0; i < n; ++i) {
    sxx += (i - mx) * (i - mx);
    sxy += (i - mx) * (values[i] - my);
  }
  return sxy / sxx;
}

void printSummary(std::ostream& out, const Analysis& a) {
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    printBlock(out, i + 1, a.blocks[i], a.stats[i]);
    out << "\n";
  }
  printCalibration(out, a);
}

void printCalibration(std::ostream& out, const Analysis& a) {
  printOverall(out, a);
  out << "\n";
  printTrend(out, a);
}

void printCsv(std::ostream& out, const Analysis& a) {
  out << "file,block_line,date,time,speed,simulated,estimated,error_percent,"
         "drawn_rate\n";
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    const LogBlock& b = a.blocks[i];
    char when[64];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d,%02d:%02d:%02d", b.when.year, b.when.month,
                  b.when.day, b.when.hour, b.when.minute, b.when.second);
    for (size_t k = 0; k < b.rows.size(); ++k) {
      const LogRow& row = b.rows[k];
      const RowStats& s = a.stats[i].rows[k];
      char values[256];
      std::snprintf(values, sizeof values, "%d,%.1f,%.1f,%.1f,%.4f", b.speed, row.simulated,
                    row.estimated, row.percent, s.simulated);
      out << csvField(b.file) << "," << b.line << "," << when << "," << values << "\n";
    }
  }
}

}  // namespace zerath::stats
