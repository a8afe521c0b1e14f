// The program's prompt and the rule's own function against the table of
// typed estimates; the class reads it too, and the phones' page in node.
#include <gtest/gtest.h>

#include "activities/dialogue.h"
#include "activities/prompt.h"
#include "dialogue_fixture.h"
#include "support/number_entry_cases.h"

namespace zerath {
namespace {

TEST(NumberEntryCases, TheRuleMakesEachTextAndValue) {
  const std::vector<test_support::EntryCase> cases = test_support::readNumberEntryCases();
  ASSERT_FALSE(cases.empty());
  for (const test_support::EntryCase& c : cases) {
    std::string entry;
    for (char key : c.keys) applyEntryKey(entry, static_cast<unsigned char>(key), kEstimateLength);
    EXPECT_EQ(entry, c.text) << c.keys;
    std::optional<double> value = convertEntry(entry, NumberKind::Decimal);
    if (value && !isValidEstimate(*value)) value.reset();
    EXPECT_EQ(value, c.value) << c.keys;
  }
}

// The program's own prompt: an entry the table refuses is wiped and the
// prompt waits again (here for a 7).
TEST(NumberEntryCases, TheEstimatePromptTakesWhatTheTableTakes) {
  for (const test_support::EntryCase& c : test_support::readNumberEntryCases()) {
    std::deque<ScriptedKey> script;
    for (char key : c.keys) script.push_back({static_cast<unsigned char>(key)});
    for (const std::string& part : {std::string("Enter"), std::string("7"), std::string("Enter")})
      for (const ScriptedKey& key : test_support::keys({part})) script.push_back(key);
    test_support::DialogueWorld w(script);
    const double v = askNumber(w.world, "Estimate: ", 20, 260, kEstimateLength, NumberKind::Decimal,
                               isValidEstimate);
    EXPECT_EQ(v, c.value.value_or(7)) << c.keys;
    EXPECT_EQ(w.tp.observer.count("prompt"), c.value ? 1 : 2) << c.keys;
  }
}

}  // namespace
}  // namespace zerath
