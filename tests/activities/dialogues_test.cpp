/*
 * Calls the menu and the training, single test and continuous dialogues directly, with scripted
 * keys, and checks the world they leave behind. No run takes place between the calls: a test sets
 * the activity, the results and the minutes by hand where a run or an earlier dialogue would have.
 * Where rates are random, a second generator with the same seed repeats the draws, so these tests
 * also fix the order in which the dialogues draw.
 */
#include <gtest/gtest.h>

#include "activities/activities.h"
#include "activities/results_log.h"
#include "dialogue_fixture.h"

namespace zerath {
namespace {

using test_support::DialogueWorld;
using test_support::keys;

TEST(Menu, IgnoresOtherKeysAndSetsTheActivity) {
  struct Case {
    const char* key;
    MenuChoice choice;
    Activity activity;
  };
  // Key '2' leaves the activity at Menu, because the main program's dispatch takes that value as
  // the sign to start the first single test.
  const Case cases[] = {{"1", MenuChoice::Training, Activity::Training},
                        {"2", MenuChoice::SingleTest, Activity::Menu},
                        {"3", MenuChoice::ContinuousTest, Activity::ContinuousSetup},
                        {"0", MenuChoice::Quit, Activity::Menu}};
  for (const auto& c : cases) {
    // 4, a letter, Escape and an extended key whose scan code is '1' come first.
    auto script = keys({"4x", "Esc"});
    // An extended key arrives as a 0 followed by its scan code, and the menu must swallow both.
    script.push_back({0});
    script.push_back({'1'});
    script.push_back({static_cast<int>(c.key[0])});
    DialogueWorld w(script);
    EXPECT_EQ(showMenu(w.world), c.choice) << c.key;
    EXPECT_EQ(w.world.activity, c.activity) << c.key;
    // In the case of key '1' the choice alone cannot show whether the scan code was taken for it;
    // a key left over would.
    EXPECT_TRUE(w.tp.keyboard.exhausted());
  }
}

TEST(Training, ZeroLeavesForTheMenu) {
  DialogueWorld w(keys({"0", "Enter"}));
  w.world.activity = Activity::Training;
  trainingDialogue(w.world);
  EXPECT_EQ(w.world.activity, Activity::Menu);
  EXPECT_TRUE(w.tp.keyboard.exhausted());
}

// An entry out of range brings the whole prompt back, hence three prompts for three entries. The
// closing space is read after the accepted rate.
TEST(Training, RateOutOfRangeRestartsThenSetsTheInterval) {
  // 0.05 is below the lowest rate and 101 above the bound; 40 is 2.5 ticks.
  DialogueWorld w(keys({"0.05", "Enter", "101", "Enter", "40", "Enter", " "}));
  w.world.activity = Activity::Training;
  trainingDialogue(w.world);
  EXPECT_EQ(w.world.activity, Activity::Training);
  EXPECT_EQ(w.world.meanInterval, 2.5);
  EXPECT_EQ(w.promptTexts(),
            std::vector<std::string>(
                3, "Number of meteors per second (0.1 ... 100, 0 to quit training): "));
  EXPECT_TRUE(w.tp.keyboard.exhausted());
}

// The prompt shows the bound as 33, but the comparison uses 100 / 3, so 33.3 passes. At speed 3
// its interval is 100 / (33.3 * 3), just over one tick.
TEST(Training, UnroundedBoundAtSpeedThree) {
  DialogueWorld w(keys({"33.3", "Enter", " "}));
  w.world.options.speed = 3;
  w.world.activity = Activity::Training;
  trainingDialogue(w.world);
  EXPECT_DOUBLE_EQ(w.world.meanInterval, 100 / 99.9);
  EXPECT_EQ(w.promptTexts().at(0),
            "Number of meteors per second (0.1 ... 33, 0 to quit training): ");
}

// The entry is made before the run and stays incomplete until its estimate is accepted. The exact
// comparison holds only if the rate is the first number drawn after seeding.
TEST(SingleTest, StartTakesAnEntryWithARandomRate) {
  DialogueWorld w(keys({" "}), 21);
  Random twin(21);
  startSingleTest(w.world);
  const double rate = randomTestRate(twin, 1);
  EXPECT_EQ(w.world.activity, Activity::SingleTest);
  EXPECT_EQ(w.world.testCount, 1);
  ASSERT_EQ(w.world.results.size(), 1u);
  EXPECT_EQ(w.world.results[0].simulated, rate);
  EXPECT_FALSE(w.world.results[0].complete);
  EXPECT_EQ(w.world.meanInterval, rateToInterval(rate, 1));
}

// After the first estimate "n" stands for a key that goes on to the next test; after the second,
// Esc leads to the menu without a new entry, so the count stays at 2.
TEST(SingleTest, EstimateRecordedThenNextTestOrMenu) {
  DialogueWorld w(keys({" ", "10", "Enter", "n", "0", "Enter", "Esc"}));
  startSingleTest(w.world);
  const double first = w.world.results[0].simulated;
  singleTestEstimate(w.world);
  EXPECT_EQ(w.world.activity, Activity::SingleTest);
  EXPECT_EQ(w.world.testCount, 2);
  singleTestEstimate(w.world);
  EXPECT_EQ(w.world.activity, Activity::Menu);
  EXPECT_EQ(w.world.testCount, 2);
  ASSERT_EQ(w.world.results.size(), 2u);
  EXPECT_TRUE(w.world.results[0].complete);
  EXPECT_EQ(w.world.results[0].estimated, 10);
  // The error is a fraction of the simulated rate, not a percentage: 10 estimated for 8 simulated
  // would be 0.25, and an estimate of 0 is -1 whatever the rate.
  EXPECT_DOUBLE_EQ(w.world.results[0].relative_error, (10 - first) / first);
  EXPECT_EQ(w.world.results[1].relative_error, -1);  // an estimate of 0
  EXPECT_EQ(w.tp.observer.count("result"), 2);
}

TEST(SingleTest, NumbersFollowEarlierResults) {
  DialogueWorld w(keys({" "}));
  w.world.testCount = 5;
  w.world.results.resize(5, TestResult{1, 1, 0, true});
  startSingleTest(w.world);
  EXPECT_EQ(w.world.testCount, 6);
  EXPECT_EQ(w.world.results.size(), 6u);
}

// 0 and 60 are out of range and "5." is not an integer, so each is asked again; "03" is taken as
// 3. That makes four prompts.
TEST(ContinuousTest, SetupDrawsSmoothedProfileInOrder) {
  DialogueWorld w(keys({"0", "Enter", "60", "Enter", "5.", "Enter", "03", "Enter", " "}), 33);
  w.world.testCount = 2;
  w.world.results.resize(2, TestResult{1, 1, 0, true});
  w.world.activity = Activity::ContinuousSetup;
  continuousSetup(w.world);
  EXPECT_EQ(w.tp.observer.count("prompt"), 4);
  ASSERT_EQ(w.world.runMinutes, 3);

  Random twin(33);
  double s[4] = {};
  for (int i = 1; i <= 3; ++i) {
    const double x = randomTestRate(twin, 1);
    // From the second minute on, a rate is the mean of the previous smoothed rate and a new draw:
    // draws of 10, 20 and 30 give 10, 15 and 22.5.
    s[i] = i == 1 ? x : (s[i - 1] + x) / 2;
  }
  // The two end points are drawn after all the minutes, first then last, and are not smoothed.
  const double first = rateToInterval(randomTestRate(twin, 1), 1);
  const double last = rateToInterval(randomTestRate(twin, 1), 1);
  ASSERT_EQ(w.world.results.size(), 5u);
  for (int i = 1; i <= 3; ++i) {
    // Two earlier results fill indices 0 and 1, so minute i lies at 1 + i, while the profile keeps
    // index 0 for its starting point.
    EXPECT_EQ(w.world.results[1 + i].simulated, s[i]);
    EXPECT_FALSE(w.world.results[1 + i].complete);
    EXPECT_EQ(w.world.activityProfile[i], rateToInterval(s[i], 1));
  }
  EXPECT_EQ(w.world.activityProfile[0], first);
  EXPECT_EQ(w.world.activityProfile[4], last);
  EXPECT_EQ(w.world.meanInterval, first);
  EXPECT_EQ(w.world.activity, Activity::ContinuousRun);
  // The minutes have entries now but are not counted until their estimates are accepted.
  EXPECT_EQ(w.world.testCount, 2);
}

// Counts the screen clears, one per page of prompts.
class CountingRaster : public Raster {
 public:
  int clears = 0;
  // The base class must still clear the pixels, or the ink of the second page would remain in the
  // row tested as empty on the third.
  void clearViewPort() override {
    ++clears;
    Raster::clearViewPort();
  }
};

TEST(ContinuousTest, FiftyNineEstimatesOnThreePages) {
  std::deque<ScriptedKey> script;
  for (int i = 1; i <= 59; ++i)
    for (auto k : keys({std::to_string(i), "Enter"})) script.push_back(k);
  DialogueWorld w(script);
  CountingRaster raster;
  setSolidFill(raster);
  // The world under test draws on the counting raster but reports to the fixture's observer, which
  // is why promptTexts works although w.world itself is not used.
  Platform platform{raster,       w.tp.display, w.tp.keyboard, w.tp.clock,
                    w.tp.speaker, w.tp.console, w.tp.observer};
  World world(platform);
  world.runMinutes = 59;
  world.activity = Activity::ContinuousRun;
  world.results.assign(59, TestResult{2, 0, 0, false});
  continuousEstimates(world);

  EXPECT_EQ(raster.clears, 3);
  const auto texts = w.promptTexts();
  ASSERT_EQ(texts.size(), 59u);
  EXPECT_EQ(texts[0], "Number of meteors per second at 00:30:00 : ");
  EXPECT_EQ(texts[58], "Number of meteors per second at 58:30:00 : ");
  EXPECT_EQ(world.testCount, 59);
  EXPECT_EQ(world.activity, Activity::Menu);
  EXPECT_EQ(world.results[58].estimated, 59);
  // (59 - 2) / 2 = 28.5.
  EXPECT_DOUBLE_EQ(world.results[58].relative_error, 28.5);
  // The third page ends with its 19th prompt: that row has ink, the 20th none.
  auto inkInRow = [&](int y) {
    for (int yy = y; yy < y + 8; ++yy)
      for (int x = 0; x < kScreenWidth; ++x)
        if (raster.getPixel(x, yy) != 0) return true;
    return false;
  };
  // Prompts stand 15 pixels apart from y = 5, so the 19th is at 275 and the 20th would be at 290.
  // Twenty prompts to a page split 59 into 20, 20 and 19.
  EXPECT_TRUE(inkInRow(5 + 15 * 18));
  EXPECT_FALSE(inkInRow(5 + 15 * 19));
}

// Every accepted estimate hands over the whole block as quitting would
// write it then: single tests and continuous minutes alike, each block with
// one row more than the one before, the last the block written at the end.
TEST(AcceptedEstimate, HandsOverTheBlockAsItWouldBeWrittenNow) {
  DialogueWorld w(keys({" ", "10", "Enter", "Esc", "1", "Enter", "2", "Enter"}));
  startSingleTest(w.world);
  singleTestEstimate(w.world);
  // Growing to three keeps the finished single test and adds two open entries for the minutes, as
  // the setup dialogue would.
  w.world.results.resize(3, TestResult{2, 0, 0, false});
  w.world.runMinutes = 2;
  w.world.activity = Activity::ContinuousRun;
  continuousEstimates(w.world);
  const auto& blocks = w.tp.journal.kept;
  ASSERT_EQ(blocks.size(), 3u);
  auto rows = [](const std::string& block) {
    size_t n = 0;
    // A data row has two bars followed by at least three blanks. The heading has one blank after
    // its bars and the rules have no bars, so neither is counted.
    for (size_t at = block.find("|   "); at != std::string::npos; at = block.find("|   ", at + 1))
      ++n;
    return n / 2;  // two column bars per row
  };
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(rows(blocks[i]), i + 1) << blocks[i];
  EXPECT_NE(blocks[2].find("    2.0   |    2.0    |     0.0%"), std::string::npos) << blocks[2];
  EXPECT_EQ(blocks[2], formatResultsBlock(w.world));
}

// The script is empty, so the dialogue has to reach the menu without asking for a key, and the
// entries present must not be counted as tests.
TEST(ContinuousTest, NoMinutesLeaveNoEstimates) {
  DialogueWorld w;
  w.world.activity = Activity::ContinuousRun;
  w.world.runMinutes = 0;
  w.world.results.resize(4);
  continuousEstimates(w.world);
  EXPECT_EQ(w.world.activity, Activity::Menu);
  EXPECT_EQ(w.world.testCount, 0);
  EXPECT_EQ(w.tp.observer.count("prompt"), 0);
}

}  // namespace
}  // namespace zerath
