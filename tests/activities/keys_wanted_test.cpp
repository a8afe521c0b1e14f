// The dialogues tell the keyboard what their reads wait for, so that the
// page's keypad can offer a menu's choices or the keys of a number.
#include <gtest/gtest.h>

#include <vector>

#include "activities/activities.h"
#include "dialogue_fixture.h"

namespace zerath {
namespace {

using test_support::keys;

// The scripted keys, with what each read was said to wait for.
class WantRecorder : public Keyboard {
 public:
  explicit WantRecorder(Keyboard& keys) : keys_(keys) {}
  bool keyPressed() override { return keys_.keyPressed(); }
  int readKey() override {
    reads.push_back(wanted_);
    return keys_.readKey();
  }
  void expect(KeyWanted wanted) override { wanted_ = wanted; }
  std::vector<KeyWanted> reads;

 private:
  Keyboard& keys_;
  KeyWanted wanted_ = KeyWanted::Any;
};

struct RecordedWorld {
  explicit RecordedWorld(std::deque<ScriptedKey> script)
      : base(std::move(script)),
        recorder(base.tp.keyboard),
        platform{base.tp.raster,  base.tp.display, recorder,        base.tp.clock,
                 base.tp.speaker, base.tp.console, base.tp.observer},
        world(platform) {
    world.options = base.world.options;
    world.calibrationPhase = CalibrationPhase::Calibrated;
  }
  test_support::DialogueWorld base;
  WantRecorder recorder;
  Platform platform;
  World world;
};

using W = KeyWanted;

TEST(KeysWanted, MenuChoiceForTheMenuAndAnyForTheStartScreen) {
  RecordedWorld r(keys({"x", "2", " "}));
  showMenu(r.world);
  startSingleTest(r.world);
  EXPECT_EQ(r.recorder.reads, (std::vector<W>{W::MenuChoice, W::MenuChoice, W::Any}));
}

TEST(KeysWanted, NumberForEveryKeyOfAnEntryAndAnyForTheKeyAfterIt) {
  // An extended key inside the entry is read whole, both halves as a number's.
  auto script = keys({"1"});
  script.push_back({0});
  script.push_back({72});
  for (const auto& k : keys({"Bksp", "7", "Enter", "Esc"})) script.push_back(k);
  RecordedWorld r(script);
  r.world.results.resize(1);
  r.world.results[0].simulated = 5;
  r.world.testCount = 1;
  singleTestEstimate(r.world);
  EXPECT_EQ(r.recorder.reads, (std::vector<W>{W::Number, W::Number, W::Number, W::Number, W::Number,
                                              W::Number, W::Any}));
  EXPECT_EQ(r.world.activity, Activity::Menu);
}

}  // namespace
}  // namespace zerath
