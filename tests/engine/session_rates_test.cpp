// Single and continuous tests as a user takes them: the meteors the sky
// showed against the rates the results file records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "arrival_log.h"
#include "support/scratch_dir.h"

namespace zerath {
namespace {

namespace fs = std::filesystem;
using test_support::ArrivalLog;
using test_support::kPastCalibration;
using test_support::runSession;
using test_support::withinPoisson;

// The "simulated" column of every row of the results file.
std::vector<double> simulatedColumn(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::vector<double> rates;
  int rules = 0;
  while (std::getline(in, line)) {
    if (line.rfind("----", 0) == 0) {
      ++rules;
      continue;
    }
    if (rules == 2) rates.push_back(std::stod(line.substr(0, line.find('|'))));
  }
  return rates;
}

// Runs a session whose results go to a file of the test's own; returns its
// trace and checks that the file records the rates the trace reports.
ArrivalLog sessionWithResults(const std::vector<std::string>& args, const std::string& keys,
                              uint64_t seed, size_t results) {
  test_support::ScratchFolder folder("zerath-rates");
  fs::path file = folder / "results.txt";
  ArrivalLog log = runSession(args, keys, seed, {file.string()});
  std::vector<double> printed = simulatedColumn(file);
  EXPECT_EQ(printed.size(), results);
  EXPECT_EQ(log.recorded.size(), results);
  for (size_t i = 0; i < printed.size() && i < log.recorded.size(); ++i)
    EXPECT_NEAR(printed[i], log.recorded.at(static_cast<int>(i) + 1), 0.05 + 1e-9)
        << "row " << i + 1;
  return log;
}

// Rates pooled in bands, in meteors per second.
struct Band {
  double low, high;
  double expected = 0;  // rate x simulated time, summed
  long counted = 0;
};

class SingleTestRates : public ::testing::TestWithParam<int> {};

TEST_P(SingleTestRates, MeteorsShownMatchTheRecordedRatesInEveryBand) {
  const int speed = GetParam();
  const int tests = test_support::kSanitized ? 30 : 160, seconds = 40;
  std::string keys = std::string(kPastCalibration) + "2 Space";
  for (int i = 1; i <= tests; ++i)
    keys +=
        " +" + std::to_string(seconds) + " Space \"1\" Enter" + (i < tests ? " Space" : " Esc 0");
  ArrivalLog log = sessionWithResults({"-s", std::to_string(speed)}, keys, 700 + speed, tests);
  ASSERT_EQ(log.runs.size(), static_cast<size_t>(tests));
  // The bands divide each speed's range of rates alike: at speed 1, 0.1
  // to 3, 3 to 10, 10 to 30 and 30 to 100 per second.
  std::vector<Band> bands;
  for (auto [low, high] : {std::pair{0.0, 3.0}, {3.0, 10.0}, {10.0, 30.0}, {30.0, 101.0}})
    bands.push_back({low / speed, high / speed});
  for (auto& [number, run] : log.runs) {
    double rate = log.recorded.at(number);
    // The run showed the recorded rate's interval.
    EXPECT_DOUBLE_EQ(run.startMean, 100 / rate / speed);
    for (Band& b : bands)
      if (rate >= b.low && rate < b.high) {
        b.expected += rate * run.ticks * speed / 100.0;
        b.counted += run.created["shower"];
      }
  }
  for (const Band& b : bands) {
    ASSERT_GT(b.expected, test_support::kSanitized ? 20 : 400) << b.low;  // every band is met
    EXPECT_TRUE(withinPoisson(static_cast<double>(b.counted), b.expected)) << b.low;
  }
}

INSTANTIATE_TEST_SUITE_P(Speeds, SingleTestRates, ::testing::Values(1, 3));

class ContinuousRates : public ::testing::TestWithParam<int> {};

// Each minute's rate holds for the 12 simulated seconds around its mark
// mm:30:00; the meteors of those seconds against the recorded rate.
TEST_P(ContinuousRates, MeteorsAroundEachMarkMatchThatMinutesRecordedRate) {
  const int speed = GetParam();
  const int minutes = test_support::kSanitized ? 6 : 59;
  // The estimates wait for the end of the run, which would drop them.
  std::string keys = std::string(kPastCalibration) + "3 \"" + std::to_string(minutes) +
                     "\" Enter Space +" + std::to_string(minutes * 60 + 1);
  for (int i = 1; i <= minutes; ++i) keys += " \"1\" Enter";
  keys += " 0";
  ArrivalLog log = sessionWithResults({"-s", std::to_string(speed)}, keys, 30 + speed, minutes);
  ASSERT_EQ(log.runs.size(), 1u);
  const ArrivalLog::Run& run = log.runs.at(1);
  const int perMinute = 6000 / speed;
  ASSERT_EQ(run.ticks, minutes * perMinute);
  std::vector<long> counted(static_cast<size_t>(minutes), 0);
  for (int32_t t : run.showerTicks) {
    // Ticks that end after mm:24:00 and by mm:36:00.
    int m = (t - 1) / perMinute, within = t - m * perMinute;
    if (within > 2 * perMinute / 5 && within <= 3 * perMinute / 5)
      ++counted[static_cast<size_t>(m)];
  }
  double expected = 0, total = 0;
  for (int i = 1; i <= minutes; ++i) {
    double rate = log.recorded.at(i);
    // At the mark the mean interval is exactly that minute's.
    EXPECT_DOUBLE_EQ(run.meanAt.at((i - 1) * perMinute + perMinute / 2), 100 / rate / speed) << i;
    EXPECT_TRUE(withinPoisson(static_cast<double>(counted[static_cast<size_t>(i - 1)]), rate * 12))
        << i;
    expected += rate * 12;
    total += static_cast<double>(counted[static_cast<size_t>(i - 1)]);
  }
  EXPECT_TRUE(withinPoisson(total, expected));
}

INSTANTIATE_TEST_SUITE_P(Speeds, ContinuousRates, ::testing::Values(1, 2));

}  // namespace
}  // namespace zerath
