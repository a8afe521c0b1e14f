// zerath-headless driven from outside: its screenshots, its trace, its
// exit statuses.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "golden.h"
#include "tool_runner.h"

namespace zerath::e2e {
namespace {

namespace fs = std::filesystem;

// Every run is reproducible, and none can hang the test suite.
std::vector<std::string> fixed(std::vector<std::string> args) {
  std::vector<std::string> all = {"--seed", "1",        "--date",    "2026-12-22",
                                  "--time", "21:00:00", "--timeout", "120"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

struct Box {
  int x1, y1, x2, y2;
  bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Where the welcome screen may put ink: its text lines (7-pixel glyphs at
// an 8-pixel advance from column 20), the title's underline, the credit block.
std::vector<Box> welcomeInkAreas() {
  const std::pair<int, const char*> lines[] = {
      {20, "Welcome to this little meteor simulation!"},
      {45, "Before you can start with the simulation, the software has to"},
      {60, "determine the speed of your computer/graphics card. This is"},
      {75, "necessary to ensure, that the \"internal clock\" runs at the right"},
      {90, "speed! The calibration may take up to a minute."},
      {105, "Sit down, relax, and enjoy ... :-)"},
      {135, "Press any key to start the calibration!"},
  };
  std::vector<Box> areas;
  for (auto [y, text] : lines)
    areas.push_back({20, y, 20 + 8 * static_cast<int>(std::string(text).size()) - 2, y + 7});
  areas.push_back({20, 30, 344, 30});                     // underline
  areas.push_back({483 - 8, 462 - 8, 483 + 8, 462 + 8});  // circles, with the "C" inside
  areas.push_back({500, 452, 500 + 14 * 8 - 2, 459});     // credit lines
  areas.push_back({500, 468, 500 + 10 * 8 - 2, 475});
  return areas;
}

TEST(HeadlessWelcome, TextUnderlineAndCreditWhereTheyBelongOnBlack) {
  fs::path dir = freshOutputDir();
  ToolRun run = runTool(fixed({"--keys", "Space", "--shot-at-wait", "1:w.png"}), dir);
  ASSERT_EQ(run.status, 0) << run.err;
  Image shot = loadImage(dir / "w.png");
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);

  auto areas = welcomeInkAreas();
  int titleInk = 0, strays = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (shot.black(x, y)) continue;
      EXPECT_TRUE(shot.white(x, y)) << "ink that is not white at " << x << "," << y;
      bool allowed = false;
      for (const auto& a : areas) allowed = allowed || a.holds(x, y);
      if (!allowed && strays++ < 5) ADD_FAILURE() << "stray ink at " << x << "," << y;
      if (y >= 20 && y <= 27) titleInk += x >= 20;
    }
  EXPECT_EQ(strays, 0);
  EXPECT_GT(titleInk, 41 * 6) << "the title should be there, 41 bold characters";
  for (int x = 20; x <= 344; ++x) EXPECT_TRUE(shot.white(x, 30)) << "underline at " << x;
  EXPECT_TRUE(shot.black(19, 30));
  EXPECT_TRUE(shot.black(345, 30));
  // The two circles, radius 7 and 8 around (483, 462), at their four extremes.
  for (int r : {7, 8}) {
    EXPECT_TRUE(shot.white(483 + r, 462)) << r;
    EXPECT_TRUE(shot.white(483 - r, 462)) << r;
    EXPECT_TRUE(shot.white(483, 462 + r)) << r;
    EXPECT_TRUE(shot.white(483, 462 - r)) << r;
  }
  EXPECT_TRUE(shot.black(483 + 9, 462));
  expectMatchesGolden(dir / "w.png", "welcome.png");
}

TEST(HeadlessShots, TickAndFinalShotsAndTheTrace) {
  fs::path dir = freshOutputDir();
  // The welcome key, then the calibration runs on the virtual clock; the
  // instructions screen's key wait finds the script used up: a quit request.
  ToolRun run = runTool(fixed({"--keys", "Space", "--shot-at-tick", "0:100:t.png", "--shot-final",
                               "f.png", "--trace", "t.jsonl"}),
                        dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(loadImage(dir / "t.png").width, 640);
  EXPECT_EQ(loadImage(dir / "f.png").height, 480);

  std::istringstream trace(readFile(dir / "t.jsonl"));
  const std::regex shape(R"(^\{"event":"[a-z_]+","run":-?\d+,"tick":-?\d+(,"[a-z_0-9]+":.+)?\}$)");
  std::string line, first, last;
  int lines = 0;
  while (std::getline(trace, line)) {
    EXPECT_TRUE(std::regex_match(line, shape)) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    if (lines++ == 0) first = line;
    last = line;
  }
  EXPECT_NE(first.find("\"event\":\"start\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"seed\":\"1\""), std::string::npos) << first;
  EXPECT_NE(last.find("\"event\":\"end\""), std::string::npos) << last;
}

TEST(HeadlessShots, ShotNeverReachedIsAWarningAndStatus4) {
  fs::path dir = freshOutputDir();
  ToolRun run = runTool(
      fixed({"--keys", "Space", "--shot-at-wait", "99:never.png", "--shot-at-tick", "5:1:nor.png"}),
      dir);
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_NE(run.err.find("never.png"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nor.png"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "never.png"));
}

TEST(HeadlessTool, NoGraphicsTakesTheFailurePath) {
  fs::path dir = freshOutputDir();
  ToolRun run = runTool(fixed({"--no-graphics", "--trace", "t.jsonl"}), dir);
  EXPECT_NE(run.out.find("Cannot initialize correct graphics mode! Sorry...\n"), std::string::npos)
      << run.out;
  EXPECT_NE(readFile(dir / "t.jsonl").find("\"how\":\"no_graphics\""), std::string::npos);
  // No surface was ever open, so there is no last screen to keep.
  ToolRun shot = runTool(fixed({"--no-graphics", "--shot-final", "f.png"}), dir);
  EXPECT_NE(shot.err.find("f.png"), std::string::npos) << shot.err;
  EXPECT_FALSE(fs::exists(dir / "f.png"));
}

TEST(HeadlessTool, TimeoutEndsWithStatus3AndAFlushedTrace) {
  fs::path dir = freshOutputDir();
  // A real-time hold far longer than the timeout.
  ToolRun run = runTool({"--real-time", "--seed", "3", "--timeout", "0.5", "--keys", "+100 Space",
                         "--trace", "t.jsonl"},
                        dir);
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("timed out"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(readFile(dir / "t.jsonl").find("\"event\":\"start\""), std::string::npos);
}

TEST(HeadlessTool, BadToolOptionsAreStatus2AndHelpIs0) {
  fs::path dir = freshOutputDir();
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},         {"--keys", "Space Nonsense"},
      {"--seed"},          {"--shot-at-wait", "x.png"},
      {"--timeout", "-1"}, {"--trace", "no/such/dir/t.jsonl"},
  };
  for (const auto& args : bad) {
    ToolRun run = runTool(args, dir);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("zerath-headless: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  ToolRun help = runTool({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--seed", "--keys", "--real-time", "--shot-at-wait", "--shot-at-tick", "--shot-final",
        "--timeout", "--trace", "--no-graphics", "--date", "--time", "--help"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(HeadlessKeys, AHoldEndsATrainingRunAtItsTick) {
  fs::path dir = freshOutputDir();
  // Welcome, instructions, menu "1", the rate 2, and a key 30 seconds later.
  ToolRun run = runTool(fixed({"--keys", "Space Space 1 \"2\" Enter +30 Space", "--trace",
                               "t.jsonl", "--shot-at-tick", "1:3000:last.png"}),
                        dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(readFile(dir / "t.jsonl").find(R"({"event":"run_end","run":1,"tick":3000,)"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "last.png"));
}

TEST(HeadlessKeys, SigtermIsAQuitRequest) {
  fs::path dir = freshOutputDir();
  int pid = startTool({"--real-time", "--keys", "+100 Space", "--trace", "t.jsonl"}, dir);
  ASSERT_GT(pid, 0);
  // The start event comes after the signal handlers are in place.
  for (int i = 0; i < 2000 && readFile(dir / "t.jsonl").find("\"start\"") == std::string::npos; ++i)
    usleep(5000);
  kill(pid, SIGTERM);
  ToolRun run = finishTool(pid, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(readFile(dir / "t.jsonl").find("\"how\":\"quit_request\""), std::string::npos);
}

// A session started half a minute before the new year and saved more than a
// minute after it (the calibration alone takes 40 simulated seconds): its
// block names the moment it started, date and time alike.
TEST(HeadlessResults, ABlockAcrossMidnightCarriesTheDateOfItsStart) {
  fs::path dir = freshOutputDir();
  ToolRun run = runTool({"--seed", "1", "--date", "2026-12-31", "--time", "23:59:30", "--timeout",
                         "120", "--keys", "Space +1 Space +1 2 Space +60 Space 4 Enter Esc 0"},
                        dir, "r.txt\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string block = readFile(dir / "r.txt");
  EXPECT_EQ(block.substr(0, block.find('\n') + 1), "date      : 2026/12/31  23:59:30\r\n");
}

}  // namespace
}  // namespace zerath::e2e
