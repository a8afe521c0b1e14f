/*
 * Checks what the statistics command writes and returns for results files it is given. Except in
 * the last test, the command runs inside the test process: text from the shared example block goes
 * into a scratch folder, the argument list goes to runStats, and its two streams are compared with
 * expected wording. The last test starts the built program through the shell, so that its real
 * exit status and output are covered too.
 */
#include "stats/stats_cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "stats_fixtures.h"
#include "support/scratch_dir.h"

namespace zerath::stats {
namespace {

namespace fs = std::filesystem;

// GoogleTest makes a new fixture object for each test, so neither files nor captured output carry
// over from one test to the next.
class StatsCommand : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = zerath::test_support::makeScratchDir("zerath-stats-cli"); }
  void TearDown() override { fs::remove_all(dir_); }
  // Binary mode keeps the CR LF line ends as given. The temporary stream closes at the end of its
  // statement, so the content is on disk before the path is returned.
  std::string file(const std::string& name, const std::string& content) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  // Both streams are emptied first, so after several runs in one test they hold only the last
  // run's text.
  int run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return runStats(args, out_, err_);
  }
  fs::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(StatsCommand, SummaryReproducesEachBlocksOwnLines) {
  std::string a = file("a.txt", test_support::exampleBlock("2026/3/9  9:4:7"));
  std::string second = test_support::exampleBlock("2026/3/12  20:0:0");
  // The replacement is as long as the original, six characters, so the line keeps its layout.
  second.replace(second.find(" -3.6%"), 6, " -3.7%");  // the rows allow -3.7 as well
  std::string b = file("b.txt", "notes\r\n" + second);
  EXPECT_EQ(run({a, b}), kAllRead) << err_.str();
  std::string out = out_.str();
  EXPECT_NE(out.find("block 1: " + a + " line 1"), std::string::npos) << out;
  EXPECT_NE(out.find("  date      : 2026/3/9  9:4:7\n"), std::string::npos);
  EXPECT_NE(out.find("  parameters: -s 1 -r 2.0 -v 50 -rp -50 50 -pt 3 -st 300\n"),
            std::string::npos);
  EXPECT_NE(out.find("  estimates : 3\n"), std::string::npos);
  EXPECT_NE(out.find("against the logged rate: mean error  -3.6 %, RMS error  20.3 %"),
            std::string::npos);
  EXPECT_NE(out.find("against the logged rate: mean error  -3.7 %, RMS error  20.3 %"),
            std::string::npos);
  EXPECT_EQ(out.find("note: the block's own"), std::string::npos);
  EXPECT_EQ(out.find("shown"), std::string::npos);
  EXPECT_NE(out.find("all blocks: 2 blocks, 6 estimates"), std::string::npos);
  EXPECT_NE(out.find("personal calibration:\n  estimate = "), std::string::npos);
  EXPECT_NE(out.find("  you estimate "), std::string::npos);
  EXPECT_NE(out.find("  trend: steady over 2 sessions (first "), std::string::npos) << out;
  EXPECT_EQ(err_.str(),
            "zerath-stats: warning: " + b + ":1: skipped 1 line outside a results block\n");
}

TEST_F(StatsCommand, FitAndTrendOfTheExampleBlockAreAgainstTheLoggedRate) {
  EXPECT_EQ(run({file("a.txt", test_support::exampleBlock())}), kAllRead);
  std::string out = out_.str();
  // The rows' rates as drawn: 3.21 (from 3.2 and +24.6 %) to 41.87.
  EXPECT_NE(out.find("estimates, rates 3.2 to 41.9 per second"), std::string::npos) << out;
  EXPECT_NE(out.find("   3 estimates   20.3 %\n"), std::string::npos) << out;
}

TEST_F(StatsCommand, EditedSummaryIsPointedOut) {
  std::string text = test_support::exampleBlock();
  // The rows give the root of (19.0² + 24.6² + 16.4²) / 3, about 20.3, so 25.3 cannot come from
  // them.
  text.replace(text.find(" 20.3%"), 6, " 25.3%");
  EXPECT_EQ(run({file("a.txt", text)}), kAllRead);
  EXPECT_NE(out_.str().find("RMS error  25.3 %  (from the rows: -3.6 %, 20.3 %)"),
            std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find("note: the block's own two lines do not follow from its rows"),
            std::string::npos);
}

TEST_F(StatsCommand, FilesThatCannotBeReadOrHoldNoBlockAreOneLineErrors) {
  std::string good = file("good.txt", test_support::exampleBlock());
  std::string empty = file("empty.txt", "nothing here\r\n");
  std::string missing = (dir_ / "missing.txt").string();
  EXPECT_EQ(run({good, missing, empty}), kNotAllRead);
  std::string err = err_.str();
  EXPECT_NE(err.find("zerath-stats: " + missing + ": cannot be read: No such file or directory\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("zerath-stats: " + empty + ": holds no results block\n"), std::string::npos)
      << err;
  // The readable block is still reported.
  EXPECT_NE(out_.str().find("estimates : 3"), std::string::npos);
  // With no readable block at all, standard output must stay empty.
  EXPECT_EQ(run({missing}), kNotAllRead);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(StatsCommand, CommandLine) {
  EXPECT_EQ(run({"--help"}), kAllRead);
  EXPECT_EQ(out_.str().rfind("usage: zerath-stats [options] FILE...\n", 0), 0u);
  EXPECT_EQ(run({"-h"}), kAllRead);
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {}, {"--plot"}, {"--frobnicate", "x"}, {"--plot="}, {"--csv"}}) {
    EXPECT_EQ(run(bad), kBadOptions);
    std::string err = err_.str();
    EXPECT_EQ(err.rfind("zerath-stats: ", 0), 0u);
    // One newline means a bad command line gets a single line of explanation, not the whole usage
    // text.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  std::string dashed = file("-dashed.txt", test_support::exampleBlock());
  EXPECT_EQ(run({"--", dashed}), kAllRead) << err_.str();
}

TEST_F(StatsCommand, CsvHasOneRowPerEstimate) {
  // The comma in the name forces the file field to be quoted.
  std::string a = file("a,b.txt", test_support::exampleBlock());
  EXPECT_EQ(run({"--csv", a}), kAllRead);
  std::istringstream lines(out_.str());
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) rows.push_back(line);
  // The header and the three estimates.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].rfind("file,block_line,date,time,speed,simulated,estimated,error_percent,", 0),
            0u);
  EXPECT_EQ(rows[0],
            "file,block_line,date,time,speed,simulated,estimated,error_percent,drawn_rate,typed,"
            "seconds_shown,shower_shown,shown_rate");
  // The drawn rate fits both printed figures: 12.3 allows 12.25 to 12.35, and -19.0 % of error
  // allows 10 / 0.8105 to 10 / 0.8095, or 12.338 to 12.353. The middle of the overlap, 12.338 to
  // 12.35, is 12.344. The last four columns stay empty for this block.
  EXPECT_EQ(rows[1], "\"" + a + "\",1,2026-03-09,09:04:07,1,12.3,10.0,-19.0,12.3440,,,,");
  // Cutting at the speed column leaves out the path and date, already checked above.
  EXPECT_EQ(rows[3].substr(rows[3].find(",1,41.9,")), ",1,41.9,35.0,-16.4,41.8705,,,,");
}

TEST_F(StatsCommand, InstalledToolRunsOnAFile) {
  std::string a = file("a.txt", test_support::exampleBlock());
  std::string command =
      std::string(ZERATH_STATS_BIN) + " " + a + " > " + (dir_ / "out").string() + " 2>&1";
  // system() returns a wait status, so the exit code has to be taken out with the macros.
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(dir_ / "out");
  std::string out((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(out.find("mean error  -3.6 %, RMS error  20.3 %"), std::string::npos) << out;
  status = std::system((std::string(ZERATH_STATS_BIN) + " --bogus 2>/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace zerath::stats
