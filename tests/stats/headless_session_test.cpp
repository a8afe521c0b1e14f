// The real program's trace and results files: the meteors a long traced
// run created against the rate it was given, and the summary of results
// files that headless sessions wrote.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/png/png_writer.h"

namespace zerath::stats {
namespace {

namespace fs = std::filesystem;

class HeadlessSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(ZERATH_HEADLESS_BIN)) << ZERATH_HEADLESS_BIN;
    // A folder of its own, so that two checkouts testing at once never share it.
    std::string pattern = (fs::temp_directory_path() / "zerath-stats-session-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs a shell command in the test's directory; returns its exit status.
  int shell(const std::string& command) {
    int status = std::system(("cd '" + dir_.string() + "' && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  fs::path dir_;
};

struct RunCount {
  long showerMeteors = 0;
  long ticks = 0;
};

// Shower meteors created in run 1 and the tick at which that run ended.
RunCount countRun1(std::istream& trace) {
  RunCount count;
  std::string line;
  while (std::getline(trace, line)) {
    if (line.find("\"run\":1,") == std::string::npos) continue;
    if (line.find("\"event\":\"create\"") != std::string::npos &&
        line.find("\"pool\":\"shower\"") != std::string::npos)
      ++count.showerMeteors;
    if (line.find("\"event\":\"run_end\"") != std::string::npos) {
      size_t at = line.find("\"tick\":");
      count.ticks = std::stol(line.substr(at + 7));
    }
  }
  return count;
}

TEST_F(HeadlessSession, TracedTrainingRunsShowTheExpectedRate) {
  struct Case {
    const char* rate;
    int speed;
  };
  // Rates that lie between whole numbers of ticks between meteors.
  for (Case c : {Case{"99.9", 1}, Case{"40", 1}, Case{"7", 2}}) {
    SCOPED_TRACE(c.rate);
    // The key after the instructions screen is held back: a key already
    // waiting there would be read by the end of the calibration run.
    std::string keys =
        "Space Space +1 1 \\\"" + std::string(c.rate) + "\\\" Enter Space +600 Space 0 Enter 0";
    ASSERT_EQ(shell(std::string(ZERATH_HEADLESS_BIN) + " --seed 424242 --keys \"" + keys +
                    "\" --trace t.jsonl -s " + std::to_string(c.speed) + " > /dev/null"),
              0);
    std::ifstream trace(dir_ / "t.jsonl");
    RunCount run = countRun1(trace);
    ASSERT_EQ(run.ticks, 60000 / c.speed);
    // A Poisson count: its variance is its mean.
    double expected = std::stod(c.rate) * run.ticks * c.speed / 100.0;
    EXPECT_NEAR(run.showerMeteors, expected, 4 * std::sqrt(expected));
  }
}

// The summary lines of every block in a results file, read plainly.
std::vector<std::pair<std::string, std::string>> summaryLines(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> found;
  std::istringstream in(text);
  std::string line, mean;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto value = [&](const std::string& label) {
      std::string v = line.substr(label.size());
      v.erase(0, v.find_first_not_of(' '));
      return v.substr(0, v.size() - 1);  // without the "%"
    };
    if (line.rfind("mean error        : ", 0) == 0) mean = value("mean error        : ");
    if (line.rfind("mean squared error: ", 0) == 0)
      found.emplace_back(mean, value("mean squared error: "));
  }
  return found;
}

TEST_F(HeadlessSession, ResultsWrittenBySessionsAreSummarisedAndPlotted) {
  const std::string bin = ZERATH_HEADLESS_BIN;
  // Two single tests, then a two-minute continuous test at speed 2.
  ASSERT_EQ(shell("echo results.txt | " + bin +
                  " --seed 11 --keys 'Space Space +1 2 Space +20 Space \"12\" Enter Space +30 "
                  "Space \"3.5\" Enter"
                  " Esc 0' > /dev/null"),
            0);
  ASSERT_EQ(shell("echo results.txt | " + bin +
                  " --seed 12 --date 2026-12-23 --keys 'Space Space +1 3 \"2\" Enter Space +125 "
                  "\"10\" Enter \"20\""
                  " Enter 0' -s 2 > /dev/null"),
            0);
  auto lines = summaryLines(read("results.txt"));
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(
      shell(std::string(ZERATH_STATS_BIN) + " --plot plot.png results.txt > out.txt 2> err.txt"), 0)
      << read("err.txt");
  std::string out = read("out.txt");
  EXPECT_EQ(read("err.txt"), "");
  // Each block's own two lines, to the printed digit, in the block's order.
  size_t from = 0;
  for (auto& [mean, rms] : lines) {
    std::string expected = "against the logged rate: mean error " +
                           std::string(5 - std::min<size_t>(5, mean.size()), ' ') + mean +
                           " %, RMS error " +
                           std::string(5 - std::min<size_t>(5, rms.size()), ' ') + rms + " %";
    size_t at = out.find(expected, from);
    ASSERT_NE(at, std::string::npos) << expected << "\n" << out;
    from = at + 1;
  }
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::string why;
  ASSERT_TRUE(readRgbPng((dir_ / "plot.png").string(), width, height, rgb, why)) << why;
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
}

}  // namespace
}  // namespace zerath::stats
