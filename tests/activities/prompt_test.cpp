/*
 * Checks the numeric prompt at three levels: the text conversion, the editing of an entry key by
 * key, and what appears on the raster and in the observer. One table hands texts straight to
 * convertEntry; a second plays scripted keys through askNumber in a DialogueWorld and compares the
 * value, the number of prompts and the keys left over. A script has to hold as many keys as the
 * prompt will read, since a QuitRequest thrown during a row is reported as a prompt that wanted
 * more keys.
 */
#include "activities/prompt.h"

#include <gtest/gtest.h>

#include "dialogue_fixture.h"
#include "display/text.h"

namespace zerath {
namespace {

using test_support::DialogueWorld;
using test_support::keys;

struct ConversionCase {
  const char* text;
  NumberKind kind;
  std::optional<double> value;
};

TEST(ConvertEntry, ReadsDecimalAndWholeTexts) {
  // Zero and no value must stay distinct: a lone point in a decimal field reads as 0.0, while the
  // empty text gives nullopt. In a whole field "5." is refused rather than cut to 5, and the
  // leading zero of "07" leaves it decimal 7.
  const ConversionCase cases[] = {
      {"12.5", NumberKind::Decimal, 12.5},
      {"5.", NumberKind::Decimal, 5.0},
      {".5", NumberKind::Decimal, 0.5},
      {".", NumberKind::Decimal, 0.0},
      {"0.1", NumberKind::Decimal, 0.1},
      {"", NumberKind::Decimal, std::nullopt},
      {"1.2.3", NumberKind::Decimal, std::nullopt},
      {"..", NumberKind::Decimal, std::nullopt},
      {"07", NumberKind::Whole, 7.0},
      {"59", NumberKind::Whole, 59.0},
      {"", NumberKind::Whole, std::nullopt},
      {"5.", NumberKind::Whole, std::nullopt},
      {".", NumberKind::Whole, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(convertEntry(c.text, c.kind), c.value) << c.text;
}

struct PromptCase {
  const char* name;
  std::deque<ScriptedKey> script;
  int maxLength;
  NumberKind kind;
  double value;
  int prompts;         // 1 + the silent restarts
  // The default lets through anything a five-character field can hold, so rejection is exercised
  // just by the row that sets 1000: there 1000 < 1000 fails and the prompt restarts, then 999.9
  // passes.
  double below = 1e9;  // the acceptance test: values below this
};

TEST(PromptNumber, EditsConvertsAndRestartsSilently) {
  // Both push_front calls work backwards, so the finished script is 0, 48, '4', Enter: the zero
  // announces an extended key and its scan code follows.
  auto withExtended = keys({"4"});
  withExtended.push_front({48});  // scan code of Alt+B, which must not type a '0'
  withExtended.push_front({0});
  withExtended.push_back({kKeyEnter});
  const PromptCase cases[] = {
      {"digits", keys({"12", "Enter"}), 5, NumberKind::Decimal, 12, 1},
      {"backspace on empty field", keys({"Bksp", "5", "Enter"}), 5, NumberKind::Decimal, 5, 1},
      {"backspace removes the last", keys({"12", "Bksp", "3", "Enter"}), 5, NumberKind::Decimal, 13,
       1},
      {"sixth digit dropped", keys({"123456", "Enter"}), 5, NumberKind::Decimal, 12345, 1},
      {"third minute digit dropped", keys({"123", "Enter"}), 2, NumberKind::Whole, 12, 1},
      {"lone point is 0", keys({".", "Enter"}), 5, NumberKind::Decimal, 0, 1},
      {"two points restart", keys({"1.2.3", "Enter", "7", "Enter"}), 5, NumberKind::Decimal, 7, 2},
      {"point in a whole field", keys({"5.", "Enter", "07", "Enter"}), 2, NumberKind::Whole, 7, 2},
      {"empty entry restarts", keys({"Enter", "Enter", "9", "Enter"}), 5, NumberKind::Decimal, 9,
       3},
      {"escape letters minus ignored", keys({"Esc", "a", "-", "x4", "Enter"}), 5,
       NumberKind::Decimal, 4, 1},
      {"extended key ignored whole", withExtended, 5, NumberKind::Decimal, 4, 1},
      {"rejected value restarts", keys({"1000", "Enter", "999.9", "Enter"}), 5, NumberKind::Decimal,
       999.9, 2, 1000},
      {"comma is the point", keys({"2,5", "Enter"}), 5, NumberKind::Decimal, 2.5, 1},
      {"lone comma is 0", keys({",", "Enter"}), 5, NumberKind::Decimal, 0, 1},
      {"comma and point are two points", keys({"1,2.3", "Enter", "7", "Enter"}), 5,
       NumberKind::Decimal, 7, 2},
      {"comma in a whole field", keys({"5,", "Enter", "07", "Enter"}), 2, NumberKind::Whole, 7, 2},
      {"comma counts towards the length", keys({"12,345", "Enter"}), 5, NumberKind::Decimal, 12.34,
       1},
  };
  for (const auto& c : cases) {
    DialogueWorld w(c.script);
    double v = -1;
    // No row expects -1, so a prompt cut short by QuitRequest fails the value check as well.
    try {
      v = askNumber(w.world, "Prompt: ", 20, 260, c.maxLength, c.kind,
                    [&](double x) { return x < c.below; });
    } catch (const QuitRequest&) {
      ADD_FAILURE() << c.name << ": the prompt wanted more keys";
    }
    EXPECT_EQ(v, c.value) << c.name;
    EXPECT_EQ(w.tp.observer.count("prompt"), c.prompts) << c.name;
    // Keys left in the script would mean that the prompt accepted an entry too early.
    EXPECT_TRUE(w.tp.keyboard.exhausted()) << c.name;
  }
}

// The field is wiped before every echo, so it shows exactly the entry text,
// and the prompt stands left of it.
TEST(PromptNumber, FieldShowsExactlyTheEntry) {
  // Two digits and a Backspace leave "8". Without the wipe the second 8 would still be on the
  // raster, and the pixel comparison would fail.
  DialogueWorld w(keys({"88", "Bksp", "Enter"}));
  promptNumber(w.tp.raster, w.tp.keyboard, "Estimate: ", 40, 300, 5, NumberKind::Decimal,
               [](double) { return true; });
  Raster expected;
  expected.setColor(15);
  drawText(expected, 20, 40, "Estimate: ");
  drawText(expected, 300, 40, "8");
  EXPECT_EQ(w.tp.raster.pixels(), expected.pixels());
}

// A typed comma is shown as the point it stands for.
TEST(PromptNumber, CommaIsShownAsThePoint) {
  DialogueWorld comma(keys({"2,5", "Enter"}));
  DialogueWorld point(keys({"2.5", "Enter"}));
  for (DialogueWorld* w : {&comma, &point})
    promptNumber(w->tp.raster, w->tp.keyboard, "Estimate: ", 40, 300, 5, NumberKind::Decimal,
                 [](double) { return true; });
  EXPECT_EQ(comma.tp.raster.pixels(), point.tp.raster.pixels());
}

TEST(PromptNumber, TracesPromptAndAcceptedValue) {
  DialogueWorld w(keys({"2.5", "Enter"}));
  askNumber(w.world, "Rate: ", 20, 260, 5, NumberKind::Decimal, [](double) { return true; });
  ASSERT_EQ(w.promptTexts(), std::vector<std::string>{"Rate: "});
  // Acceptance has to be the last event traced, with the converted number, not the typed text, as
  // its first field.
  const auto& accept = w.tp.observer.events.back();
  EXPECT_EQ(accept.name, "accept");
  EXPECT_EQ(std::get<double>(accept.fields.at(0).value), 2.5);
}

}  // namespace
}  // namespace zerath
