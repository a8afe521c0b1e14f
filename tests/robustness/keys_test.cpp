// Keys as a person presses them: a key held down until it repeats, keys
// pressed while the program calibrates, and function and cursor keys at
// every prompt and at the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "robust_support.h"
#include "shell/program.h"

namespace zerath::robust {
namespace {

namespace fs = std::filesystem;

Keys repeated(int code, int times) {
  Keys k;
  for (int i = 0; i < times; ++i) k.key(code);
  return k;
}

class KeyRepeat : public ScratchDir {};

// A held-down key arrives as one copy after another; the field takes what
// fits and drops the rest, and Backspace held down empties it and stops.
TEST_F(KeyRepeat, FieldHoldsAtMostItsLength) {
  struct Case {
    const char* prompt;
    Keys keys;
    std::vector<double> accepted;
  };
  const Case cases[] = {
      // 99999 is above the training bound: wiped, asked again, then 0.
      {"training rate", Keys(toMenu('1')).then(repeated('9', 40)).enter().text("0").enter(), {0}},
      {"single test estimate",
       Keys(toMenu('2')).key(' ').key(' ', 3).key('.').then(repeated('1', 40)).enter(),
       {0.1111}},
      {"continuous length", Keys(toMenu('3')).then(repeated('5', 40)).enter(), {55}},
      // 77777 is no estimate (1000 and above); Backspace held down past the
      // empty field does nothing more.
      {"continuous estimate",
       Keys(toMenu('3'))
           .text("1")
           .enter()
           .key(' ')
           .key('7', 70)
           .then(repeated('7', 40))
           .then(repeated(8, 40))
           .text("12.5")
           .enter(),
       {1, 12.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    LeanPlatform lp(c.keys);
    const fs::path file = dir / "results.txt";
    fs::remove(file);
    lp.console.input = {file.string()};
    EXPECT_EQ(runProgram(lp.platform, {}), 0);
    EXPECT_EQ(lp.observer.accepted, c.accepted);
  }
}

// The calibration reads no key: what is pressed meanwhile stays waiting.
// The first waiting key dismisses the instructions at once, the second is
// read and dropped by the last calibration tick, and the menu takes the
// third.
TEST(CalibrationKeys, StayBufferedForTheInstructions) {
  Keys keys;
  keys.key(' ').key('1').key('2').key('3', 1);
  LeanPlatform lp(keys);
  std::vector<int64_t> waitedAt;
  std::vector<int> inkAtWait;
  lp.keyboard.setBeforeWait([&] {
    waitedAt.push_back(lp.clock.monotonicMicros());
    const auto& px = lp.raster.pixels();
    inkAtWait.push_back(static_cast<int>(std::count(px.begin(), px.end(), uint8_t{15})));
  });
  EXPECT_EQ(runProgram(lp.platform, {}), 0);
  EXPECT_EQ(lp.observer.count("calibrated"), 1);
  EXPECT_EQ(lp.observer.menuKeys, std::vector<int>{3});  // neither 1 nor 2 reached the menu
  // Waits: welcome, instructions, the dropped key, the menu, the set-up prompt.
  ASSERT_EQ(waitedAt.size(), 5u);
  // The instructions were on the screen when their wait began ...
  EXPECT_GT(inkAtWait[1], 500);
  // ... and no time passed from there to the menu: the keys were waiting.
  EXPECT_EQ(waitedAt[3], waitedAt[1]);
  // The menu's key was held back by a second: it was read a second later.
  EXPECT_EQ(waitedAt[4], waitedAt[3] + kSecond);
}

// Keys without a character: the function keys as the program receives them
// (F11 included, which only the window keeps for itself), the cursor
// keys, and scan codes that look like digits, a point, a comma, Enter or
// Backspace.
Keys noCharacterKeys(double firstHold = 0) {
  Keys k;
  std::vector<int> codes = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68,  133, 134, 71,
                            72, 73, 75, 77, 79, 80, 81, 82, 83, '.', ',', 8,   13};
  for (int c = '0'; c <= '9'; ++c) codes.push_back(c);
  for (size_t i = 0; i < codes.size(); ++i) k.extended(codes[i], i == 0 ? firstHold : 0);
  return k;
}

class NoCharacterKeys : public ScratchDir {};

TEST_F(NoCharacterKeys, ChangeNothingAtAnyPromptOrAtTheMenu) {
  const Keys none = noCharacterKeys();
  Keys keys;
  keys.key(' ').key(' ', 1).then(noCharacterKeys(1)).key('1');
  // Training: 1.5, a run started by F1 (one key press) and stopped by a key,
  // then 0 to leave.
  keys.then(none).text("1").then(none).text(".").then(none).text("5").then(none).enter();
  keys.extended(59).key(' ', 3);
  keys.then(none).text("0").then(none).enter();
  // A single test started by F2, estimated as 4.
  keys.then(none).key('2').extended(60).key(' ', 3);
  keys.then(none).text("4").then(none).enter().key(27);
  // A one-minute continuous test started by F3, the keys pressed during the
  // run dropped, and the minute estimated as 6.
  keys.then(none).key('3').then(none).text("1").then(none).enter().extended(61);
  keys.then(noCharacterKeys(5)).then(noCharacterKeys(70)).text("6").then(none).enter();
  keys.then(none).key('0');

  LeanPlatform lp(keys);
  const fs::path file = dir / "results.txt";
  lp.console.input = {file.string()};
  EXPECT_EQ(runProgram(lp.platform, {}), 0);
  EXPECT_EQ(lp.observer.endHow, "quit");
  EXPECT_EQ(lp.observer.menuKeys, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(lp.observer.accepted, (std::vector<double>{1.5, 0, 4, 1, 6}));
  EXPECT_EQ(lp.observer.count("run_end"), 3);
  const std::vector<Row> rows = resultRows(readFile(file));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].estimated, 4);
  EXPECT_EQ(rows[1].estimated, 6);
}

}  // namespace
}  // namespace zerath::robust
