// The real program's trace and results files: the meteors a long traced
// run created against the rate it was given, and the summary of results
// files that headless sessions wrote.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// The detailed record's estimates, read plainly: typed text, seconds and
// shower meteors shown of each.
struct Shown {
  std::string typed;
  double seconds = 0;
  int shower = 0;
};
std::vector<Shown> recordedEstimates(const std::string& line) {
  std::vector<Shown> found;
  for (size_t at = line.find("\"typed\":\""); at != std::string::npos;
       at = line.find("\"typed\":\"", at + 1)) {
    Shown s;
    const size_t start = at + 9;
    s.typed = line.substr(start, line.find('"', start) - start);
    const std::string seconds = "\"shown\":{\"seconds\":", shower = "\"shower\":";
    const size_t shown = line.find(seconds, at);
    s.seconds = std::stod(line.substr(shown + seconds.size()));
    s.shower = std::stoi(line.substr(line.find(shower, shown) + shower.size()));
    found.push_back(s);
  }
  return found;
}

// Thirty single tests of 10 s each, answered with the given texts.
std::string thirtyTests(const std::vector<std::string>& answers) {
  std::string keys = "Space Space +1 2";
  for (size_t i = 0; i < answers.size(); ++i)
    keys += " Space +10 Space \\\"" + answers[i] + "\\\" Enter" +
            (i + 1 < answers.size() ? "" : " Esc 0");
  return keys;
}

// An answer of at most five characters, as the prompt takes it.
std::string typedRate(double rate) {
  char text[16];
  std::snprintf(text, sizeof text, rate >= 100 ? "%.1f" : rate >= 10 ? "%.2f" : "%.3f", rate);
  return std::string(text).substr(0, 5);
}

// The counts a trace gives: shower meteors of a run, or of the ticks of a
// run whose simulated second (at speed) lies in [from, to].
long showerCreated(const std::string& trace, int run, int speed, double from, double to) {
  long n = 0;
  std::istringstream in(trace);
  std::string line;
  const std::string ofRun = "\"run\":" + std::to_string(run) + ",";
  while (std::getline(in, line)) {
    if (line.find(ofRun) == std::string::npos ||
        line.find("\"event\":\"create\"") == std::string::npos ||
        line.find("\"pool\":\"shower\"") == std::string::npos)
      continue;
    const double second = std::stol(line.substr(line.find("\"tick\":") + 7)) * speed / 100.0;
    n += second > from && second <= to;
  }
  return n;
}

TEST_F(HeadlessSession, TheRecordCountsTheMeteorsEachTestShowed) {
  // A single test watched 10 s, then a two-minute continuous test, at speed 2.
  ASSERT_EQ(shell("echo r.txt | XDG_DATA_HOME='" + dir_.string() + "' " + ZERATH_HEADLESS_BIN +
                  " --seed 77 --trace t.jsonl --keys 'Space Space +1 2 Space +10 Space \"0.04\""
                  " Enter Esc 3 \"2\" Enter Space +125 \"1.5\" Enter \"12.25\" Enter 0' -s 2"
                  " > /dev/null"),
            0);
  const std::string record = read("zerath/sessions.jsonl"), trace = read("t.jsonl");
  ASSERT_EQ(std::count(record.begin(), record.end(), '\n'), 1) << record;
  const std::vector<Shown> shown = recordedEstimates(record);
  ASSERT_EQ(shown.size(), 3u) << record;
  // Exactly as typed, where the block rounds to 0.0 and 12.2.
  EXPECT_EQ(shown[0].typed, "0.04");
  EXPECT_EQ(shown[2].typed, "12.25");
  EXPECT_NE(record.find("\"estimated\":0.04"), std::string::npos) << record;
  EXPECT_EQ(shown[0].shower, showerCreated(trace, 1, 2, 0, 1e9));
  EXPECT_GT(shown[0].seconds, 9.9);
  EXPECT_LT(shown[0].seconds, 10.1);
  for (int minute = 0; minute < 2; ++minute) {
    SCOPED_TRACE(minute);
    EXPECT_EQ(shown[1 + minute].shower, showerCreated(trace, 2, 2, 60 * minute, 60 * minute + 60));
    EXPECT_EQ(shown[1 + minute].seconds, 60);
    const double mark = 60 * minute + 30;
    const std::string nearMark =
        "\"near_mark\":{\"seconds\":12,\"shower\":" +
        std::to_string(showerCreated(trace, 2, 2, mark - 6 - 0.01, mark + 6)) + ",";
    EXPECT_NE(record.find(nearMark), std::string::npos) << nearMark << "\n" << record;
  }
  // The block names the record and the record its block.
  ASSERT_EQ(shell(std::string(ZERATH_STATS_BIN) + " --csv r.txt zerath/sessions.jsonl > out.txt"),
            0);
  EXPECT_NE(read("out.txt").find(",0.0,-99."), std::string::npos);
  EXPECT_NE(read("out.txt").find(",0.04,"), std::string::npos) << read("out.txt");
}

TEST_F(HeadlessSession, APerfectCounterNeedsNoCorrectionAndABiasedOneIsToldItsFactor) {
  const std::string bin = ZERATH_HEADLESS_BIN;
  auto session = [&](const std::string& name, const std::vector<std::string>& answers) {
    const std::string data = (dir_ / name).string();
    EXPECT_EQ(shell("echo " + name + ".txt | XDG_DATA_HOME='" + data + "' " + bin +
                    " --seed 2323 --keys \"" + thirtyTests(answers) + "\" > /dev/null"),
              0);
    std::string record = read(name + "/zerath/sessions.jsonl");
    // One line per block, beside the block in the folder of the records.
    EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 1) << record;
    std::filesystem::copy_file(dir_ / name / "zerath/sessions.jsonl", dir_ / (name + ".jsonl"));
    return recordedEstimates(record);
  };
  // A first look at the sky of this seed: what each test shows does not
  // depend on what is typed.
  const std::vector<Shown> first = session("first", std::vector<std::string>(30, "0.04"));
  ASSERT_EQ(first.size(), 30u);
  for (const Shown& s : first) EXPECT_EQ(s.typed, "0.04");
  std::vector<std::string> perfect, biased;
  for (const Shown& s : first) {
    perfect.push_back(typedRate(s.shower / s.seconds));
    biased.push_back(typedRate(0.8 * s.shower / s.seconds));
  }
  const std::vector<Shown> counted = session("perfect", perfect);
  ASSERT_EQ(counted.size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(counted[i].shower, first[i].shower) << i;
    EXPECT_EQ(counted[i].typed, perfect[i]);
  }
  session("biased", biased);
  auto stats = [&](const std::string& name) {
    EXPECT_EQ(shell(std::string(ZERATH_STATS_BIN) + " " + name + ".txt " + name +
                    ".jsonl > out.txt 2> err.txt"),
              0)
        << read("err.txt");
    return read("out.txt");
  };
  std::string out = stats("perfect");
  EXPECT_NE(out.find("against the rate shown (meteors shown / time shown, 30 estimates)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("no correction needed"), std::string::npos) << out;
  EXPECT_NE(out.find(", 95 %: "), std::string::npos) << out;
  out = stats("biased");
  EXPECT_EQ(out.find("no correction needed"), std::string::npos) << out;
  EXPECT_NE(out.find("to correct a count, multiply it by"), std::string::npos) << out;
  // a = 0.8 (68 %: ..., 95 %: L to H)
  const size_t a = out.find("  a = ");
  ASSERT_NE(a, std::string::npos) << out;
  const size_t sure = out.find("95 %: ", a) + 6;
  const double low = std::stod(out.substr(sure)),
               high = std::stod(out.substr(out.find(" to ", sure) + 4));
  EXPECT_LE(low, 0.8) << out;
  EXPECT_GE(high, 0.8) << out;
}

}  // namespace
}  // namespace zerath::stats
