// Whole sessions of zerath-headless: key scripts from the welcome screen to
// the end, the file name on standard input, the trace and the results file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace zerath {
namespace {

namespace fs = std::filesystem;

// What one run leaves behind, read back after the process has ended. A status of -1 means that the
// tool did not exit by itself, for instance because a signal killed it.
struct Session {
  int status = -1;
  std::vector<std::string> trace;  // one JSON object per line
  std::string output;              // standard output (console and any block)
};

// Gives a test its own folder, named after the process id and the test, so that test processes
// running side by side do not share files.
class HeadlessSession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zerath-e2e-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed process leaves its folder behind and process ids are reused; results are appended,
    // so an old file would spoil the row counts.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the tool with the script; stdin holds the given lines.
  Session run(const std::string& script, const std::string& input,
              const std::string& programArgs = "") {
    const fs::path in = dir / "stdin.txt", out = dir / "stdout.txt", trace = dir / "trace.jsonl";
    std::ofstream(in) << input;
    // The command goes through the shell. Single quotes keep the script one word, so a script must
    // not contain one, while programArgs stays unquoted and splits into separate words. The fixed
    // date and time are what checkBlock expects in the header.
    const std::string command = std::string(ZERATH_HEADLESS_BIN) +
                                " --seed 5 --date 2026-03-09 --time 09:04:07 --timeout 300" +
                                " --trace '" + trace.string() + "' --keys '" + script + "' " +
                                programArgs + " < '" + in.string() + "' > '" + out.string() +
                                "' 2> '" + (dir / "stderr.txt").string() + "'";
    Session s;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status, not the exit code; the code can be read from it only
    // after a normal exit.
    s.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream t(trace);
    for (std::string line; std::getline(t, line);) s.trace.push_back(line);
    s.output = slurp(out);
    return s;
  }

  // Reads in binary mode so that CR LF survives for checkBlock. A missing file gives an empty
  // string, which checkBlock then reports as too few lines.
  static std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // Matches the raw text of a trace line, without parsing JSON. The closing quote in the pattern
  // keeps "result" from also finding "results_written".
  static std::vector<std::string> events(const Session& s, const std::string& name) {
    std::vector<std::string> out;
    for (const auto& line : s.trace)
      if (line.find("\"event\":\"" + name + "\"") != std::string::npos) out.push_back(line);
    return out;
  }

  fs::path dir;
};

// The welcome screen and the instructions after the calibration; the hold
// keeps the next key from being waiting already when the calibration ends.
const std::string kStart = "Space Space +1 ";

// Checks every line of a block against its layout and the two statistics
// against the rows; returns the number of rows.
int checkBlock(const std::string& block) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < block.size()) {
    const size_t end = block.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(block.substr(at, end - at));
    at = end + 2;
  }
  // Nine lines are there whatever the number of rows: five of heading, the closing rule, two
  // statistics and an empty line.
  EXPECT_GE(lines.size(), 9u);
  if (lines.size() < 9) return 0;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(date      : 2026/3/9  9:4:7)"))) << lines[0];
  EXPECT_EQ(lines[1], "parameters: -s 1 -r 2.0 -v 50 -rp -50 50 -pt 3 -st 300");
  EXPECT_EQ(lines[2], "----------+-----------+-----------");
  EXPECT_EQ(lines[3], "simulated | estimated | rel. error");
  EXPECT_EQ(lines[4], "----------+-----------+-----------");
  // The groups include their padding, so the lengths below check the column widths: in "    2.0
  // |" three blanks belong to the layout and the group is " 2.0", four characters.
  const std::regex row(R"(   ( *\d+\.\d)   \|   ( *\d+\.\d)    \|   ( *-?\d+\.\d)%)");
  std::vector<double> percents;
  size_t i = 5;
  for (std::smatch m; i < lines.size() && std::regex_match(lines[i], m, row); ++i) {
    EXPECT_GE(m[1].length(), 4);
    EXPECT_GE(m[2].length(), 4);
    EXPECT_GE(m[3].length(), 5);
    percents.push_back(std::stod(m[3]));
  }
  const size_t n = percents.size();
  EXPECT_EQ(lines.size(), n + 9);
  // Past this point i is n + 5, so lines[i + 3] is the last line, and n is not zero when the sums
  // are divided by it.
  if (lines.size() != n + 9 || n == 0) return static_cast<int>(n);
  EXPECT_EQ(lines[i], "----------+-----------+-----------");
  std::smatch me, mse;
  const std::regex meanLine(R"(mean error        : ( *-?\d+\.\d)%)");
  const std::regex rmsLine(R"(mean squared error: ( *\d+\.\d)%)");
  if (!std::regex_match(lines[i + 1], me, meanLine) ||
      !std::regex_match(lines[i + 2], mse, rmsLine)) {
    ADD_FAILURE() << lines[i + 1] << " / " << lines[i + 2];
    return static_cast<int>(n);
  }
  EXPECT_EQ(lines[i + 3], "");
  // The first statistic keeps the signs, the second is the root of the mean square: rows of 10 and
  // -10 percent give 0 and 10.
  double sum = 0, squares = 0;
  for (double p : percents) {
    sum += p;
    squares += p * p;
  }
  // Each row is rounded to 0.05 percent at most.
  EXPECT_NEAR(std::stod(me[1]), sum / n, 0.1);
  // The tolerance of 0.1 covers 0.05 from the rounded rows and 0.05 from the rounding of the
  // printed statistic itself.
  EXPECT_NEAR(std::stod(mse[1]), std::sqrt(squares / n), 0.1);
  return static_cast<int>(n);
}

// From the menu, three tests of five seconds with the estimates 10, 5 and 20. Space ends a run
// and, after an estimate, starts the next test; the final Esc returns to the menu, so what follows
// must begin with a menu key.
const std::string kThreeSingleTests =
    "2 Space +5 Space 1 0 Enter Space +5 Space 5 Enter Space +5 Space 2 0 Enter Esc ";

// Training is left once at its first prompt and once after a run, and adds no rows. Three single
// tests and a continuous run of two minutes make the five. The 125 seconds outlast the 120 of that
// run.
TEST_F(HeadlessSession, TrainingTestsAndContinuousToQuitAppendOneBlock) {
  const fs::path file = dir / "results.txt";
  std::ofstream(file, std::ios::binary) << "kept\r\n";
  const Session s = run(kStart + "1 0 Enter 1 1 0 Enter Space +5 Space 0 Enter " +
                            kThreeSingleTests + "3 2 Enter Space +125 1 0 Enter 2 0 Enter 0",
                        file.string() + "\n");
  EXPECT_EQ(s.status, 0) << slurp(dir / "stderr.txt");
  const std::string text = slurp(file);
  // This has to be an assertion: substr(6) below skips the six characters of "kept" with its CR LF
  // and would throw on a shorter text.
  ASSERT_EQ(text.rfind("kept\r\n", 0), 0u);
  EXPECT_EQ(checkBlock(text.substr(6)), 5);
  EXPECT_EQ(events(s, "result").size(), 5u);
  const auto written = events(s, "results_written");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_NE(written[0].find("\"entries\":5"), std::string::npos) << written[0];
  EXPECT_NE(s.output.find("Filename for storing/appending the test data: "), std::string::npos);
  // Two training prompts before the rate was accepted, one after its run.
  int training = 0;
  for (const auto& e : events(s, "prompt"))
    training += e.find("0 to quit training") != std::string::npos;
  EXPECT_EQ(training, 3);
}

// Standard input holds two names, one per line. The first lies in a folder that does not exist, so
// the tool must report the error and read the second with all three results still in hand.
TEST_F(HeadlessSession, UnwritableNameIsAskedAgainAndNothingIsLost) {
  const fs::path good = dir / "good.txt";
  const Session s = run(kStart + kThreeSingleTests + "0",
                        (dir / "no-such-folder" / "r.txt").string() + "\n" + good.string() + "\n");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(checkBlock(slurp(good)), 3);
  EXPECT_NE(s.output.find("No such file or directory"), std::string::npos) << s.output;
}

// The run is set to five minutes and stopped after 165 seconds. The minute midpoints at 30, 90 and
// 150 seconds have passed, the one at 210 has not, so three estimates are asked for.
TEST_F(HeadlessSession, EscapeAtTwoFortyFiveLeavesThreeEstimates) {
  const fs::path file = dir / "results.txt";
  const Session s =
      run(kStart + "3 5 Enter Space +165 Esc 1 Enter 2 Enter 3 Enter 0", file.string() + "\n");
  EXPECT_EQ(s.status, 0);
  std::vector<std::string> labels;
  for (const auto& e : events(s, "prompt")) {
    const size_t at = e.find(":30:00 : ");
    // The match starts at the colon after the minutes; two characters back and eight long cuts out
    // a label such as "01:30:00".
    if (at != std::string::npos) labels.push_back(e.substr(at - 2, 8));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"00:30:00", "01:30:00", "02:30:00"}));
  EXPECT_EQ(checkBlock(slurp(file)), 3);
}

// A quit request (here the end of the key script) saves only what is complete.
TEST_F(HeadlessSession, QuitRequestSavesOnlyCompleteResults) {
  struct Case {
    const char* name;
    std::string script;
    int rows;
  };
  // Every case has exactly one accepted estimate when the script ends. The entries already made
  // for the unfinished test or for the remaining minutes must not appear as rows.
  const Case cases[] = {
      {"in a single test run", kStart + "2 Space +5 Space 1 0 Enter Space +3", 1},
      {"at a single test estimate", kStart + "2 Space +5 Space 1 0 Enter Space +5 Space 4", 1},
      {"during the continuous estimates", kStart + "3 2 Enter Space +125 4 Enter", 1},
      {"in a continuous run", kStart + "2 Space +5 Space 1 0 Enter Esc 3 2 Enter Space +30", 1},
  };
  for (const auto& c : cases) {
    const fs::path file = dir / "results.txt";
    // The cases share one file name and blocks are appended, so a file left by the previous case
    // would add its lines to this one.
    fs::remove(file);
    const Session s = run(c.script, file.string() + "\n");
    EXPECT_EQ(s.status, 0) << c.name;
    EXPECT_EQ(checkBlock(slurp(file)), c.rows) << c.name;
    ASSERT_FALSE(s.trace.empty()) << c.name;
    // The last trace line is the "end" event, which carries the way the program ended.
    EXPECT_NE(s.trace.back().find("quit_request"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace zerath
