// A closed window (here: the end of the key script, which the keyboard
// turns into a quit request) in every state of the main loop.  The program
// ends with status 0, the surface closed and the tone off, and saves
// exactly the results that are complete: a test whose estimate was not yet
// accepted is left out, and with nothing complete no name is asked for.
#include <gtest/gtest.h>

#include <filesystem>

#include "robust_support.h"
#include "shell/program.h"

namespace zerath::robust {
namespace {

namespace fs = std::filesystem;

const char* kPrompt = "Filename for storing/appending the test data: ";

// To the menu through one single test estimated as 4, and back at the menu.
Keys afterOneTest(int menuKey) {
  Keys k = toMenu('2');
  k.key(' ').key(' ', 3).text("4").enter().key(27).key(menuKey);
  return k;
}

Keys keysOf(std::initializer_list<Keys> parts) {
  Keys all;
  for (const Keys& p : parts) all.then(p);
  return all;
}

Keys typed(const std::string& text) {
  Keys k;
  k.text(text);
  return k;
}

class QuitInEveryState : public ScratchDir {};

TEST_F(QuitInEveryState, EndsWithStatusZeroAndSavesExactlyTheCompleteResults) {
  struct Case {
    const char* state;
    Keys keys;
    double trailingSeconds;  // the window closes this long after the last key
    std::vector<double> saved;
    int runs;
    bool inRun;
  };
  Keys welcomeKey = typed(" ");
  // runs: the runs started before the quit; inRun: the quit came in one.
  const Case cases[] = {
      {"welcome", Keys{}, 0, {}, 0, false},
      {"calibrating", welcomeKey, 10, {}, 0, false},
      {"instructions", welcomeKey, 0, {}, 0, false},
      {"menu, nothing recorded", toMenu('9'), 0, {}, 0, false},
      {"menu", afterOneTest('9'), 0, {4}, 1, false},
      {"training prompt", afterOneTest('1'), 0, {4}, 1, false},
      {"training prompt, half typed", keysOf({afterOneTest('1'), typed("2")}), 0, {4}, 1, false},
      {"training run", keysOf({afterOneTest('1'), typed("2\r ")}), 5, {4}, 2, true},
      {"single test start", afterOneTest('2'), 0, {4}, 1, false},
      {"single test run", keysOf({afterOneTest('2'), typed(" ")}), 5, {4}, 2, true},
      {"single test estimate",
       keysOf({afterOneTest('2'), typed(" "), Keys().key(' ', 3)}),
       0,
       {4},
       2,
       false},
      {"single test estimate, half typed",
       keysOf({afterOneTest('2'), typed(" "), Keys().key(' ', 3), typed("3")}),
       0,
       {4},
       2,
       false},
      {"single test estimate, accepted",
       keysOf({afterOneTest('2'), typed(" "), Keys().key(' ', 3), typed("3\r")}),
       0,
       {4, 3},
       2,
       false},
      {"continuous set-up", afterOneTest('3'), 0, {4}, 1, false},
      {"continuous set-up, instructions",
       keysOf({afterOneTest('3'), typed("2\r")}),
       0,
       {4},
       1,
       false},
      {"continuous run", keysOf({afterOneTest('3'), typed("2\r ")}), 30, {4}, 2, true},
      {"continuous estimates, none typed",
       keysOf({afterOneTest('3'), typed("2\r ")}),
       130,
       {4},
       2,
       false},
      {"continuous estimates, one of two",
       keysOf({afterOneTest('3'), typed("2\r "), Keys().key('5', 130).enter()}),
       0,
       {4, 5},
       2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const fs::path file = dir / "results.txt";
    fs::remove(file);
    LeanPlatform lp(c.keys, static_cast<int64_t>(c.trailingSeconds * kSecond));
    lp.console.input = {file.string()};
    EXPECT_EQ(runProgram(lp.platform, {}), 0);
    EXPECT_EQ(lp.observer.endHow, "quit_request");
    EXPECT_FALSE(lp.display.isOpen());
    EXPECT_EQ(lp.speaker.frequency, 0);
    // The quit came where it was meant to: after the calibration (but for
    // the welcome screen), in or after the runs named.
    EXPECT_EQ(lp.observer.count("calibrated"), c.keys.keys().empty() ? 0 : 1);
    EXPECT_EQ(lp.observer.count("run_start"), c.runs);
    EXPECT_EQ(lp.observer.count("run_end"), c.inRun ? c.runs - 1 : c.runs);
    if (c.saved.empty()) {
      EXPECT_EQ(lp.console.output, "");
      EXPECT_FALSE(fs::exists(file));
      continue;
    }
    EXPECT_EQ(lp.console.output,
              kPrompt + ("The results were appended to " + file.string() + ".\n"));
    const std::vector<Row> rows = resultRows(readFile(file));
    ASSERT_EQ(rows.size(), c.saved.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_DOUBLE_EQ(rows[i].estimated, c.saved[i]);
  }
}

}  // namespace
}  // namespace zerath::robust
