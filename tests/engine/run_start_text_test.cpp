// The run's description as text: an exact round trip, and texts that name no
// run of the program refused.
#include "engine/run_start_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace zerath {
namespace {

// Builds the base run that the other builders copy and alter. Its minutes, minute rates and
// profile keep their defaults, which the refusal table finds in the text as "minutes":0 and
// "profile":[]. That table also searches for the literal run, speed, num_stars and idle_delay set
// here, so a changed value needs the matching edit changed with it.
RunStart training() {
  RunStart s;
  s.kind = RunKind::Training;
  s.run = 1;
  // Full 64-bit words: the maximum, 2^64 - 1, cannot pass through a double unchanged, so a reader
  // that took state as floating point would fail the round trip.
  s.randomState = {0, 1, std::numeric_limits<uint64_t>::max(), 0x9e3779b97f4a7c15ULL};
  s.starState = {12345678901234567890ULL, 42, 7, 1ULL << 63};
  s.options.radx = -137.59999999999999;  // pixels, as derived
  s.options.rady = 1.0 / 3;
  s.options.speed = 3;
  s.options.num_stars = 300;
  s.options.r = 2.5;
  s.options.v = 70;
  s.options.dur = 1.0;
  s.options.show_clock = false;
  s.options.beep = true;
  // The values strain number formatting: one needs 17 significant digits, and the last is the
  // smallest positive subnormal double, which must not become 0.
  s.geometry = {-0.1, 3.0000000000000004, 1e-300, 4.9e-324};
  s.meanInterval = 33.333333333333336;
  s.tickDelay = -3;
  // The two delays sit at the ends of the signed 16-bit range; the refusal table goes one past the
  // upper end.
  s.idleDelay = 32767;
  s.loadedDelay = -32768;
  s.nextSporadicTick = 1234.5678901234567;
  s.nextSlowTick = 0;
  s.rate = 0.1;
  return s;
}

RunStart singleTest() {
  RunStart s = training();
  s.kind = RunKind::SingleTest;
  s.run = 7;
  s.firstEntry = 3;
  s.rate = 2.718281828459045;
  // Negative zero compares equal to 0, so only the bitwise check in the round trip can notice a
  // lost sign.
  s.nextSlowTick = -0.0;
  return s;
}

// Needs at least one minute, since front() is taken of the rates. There is one rate a minute but
// two more profile entries than minutes: for 2 minutes, 2 rates and 4 entries, 100/7 to 100/10.
RunStart continuousTest(int minutes) {
  RunStart s = training();
  s.kind = RunKind::ContinuousTest;
  s.run = 2147483647;
  s.firstEntry = 4;
  s.minutes = minutes;
  // The tiny second term disturbs the last digits, so a rate printed with few decimals would not
  // read back equal.
  for (int i = 0; i < minutes; ++i) s.minuteRates.push_back(0.1 * (i + 1) + 1e-16 * i);
  for (int i = 0; i < minutes + 2; ++i) s.profile.push_back(100.0 / (i + 7));
  s.rate = s.minuteRates.front();
  s.meanInterval = s.profile.front();
  return s;
}

// The same bits, not only equal values: -0 stays -0.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(RunStartText, ReadsBackExactly) {
  // 1 and 59 are the shortest and longest continuous tests accepted; 0 and 60 minutes are refused
  // further down.
  for (const RunStart& start : {training(), singleTest(), continuousTest(1), continuousTest(59)}) {
    const std::string text = runStartJson(start);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const std::optional<RunStart> back = parseRunStart(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, start);
    EXPECT_TRUE(sameBits(back->nextSlowTick, start.nextSlowTick));
    EXPECT_TRUE(sameBits(back->geometry.dist_max, start.geometry.dist_max));
    // Writing the parsed run again must give the same text, which also catches differences that ==
    // lets through.
    EXPECT_EQ(runStartJson(*back), text);
  }
}

TEST(RunStartText, NamesTheRunAndItsKindAtTheTopAndStatesAsStrings) {
  const std::string text = runStartJson(continuousTest(2));
  // rfind with position 0 can match only at the start of the text, so this pins the order of the
  // first two members.
  EXPECT_EQ(text.rfind("{\"run\":2147483647,\"kind\":\"continuous\",", 0), 0u) << text;
  EXPECT_NE(text.find("\"random_state\":[\"0\",\"1\",\"18446744073709551615\","),
            std::string::npos);
  EXPECT_NE(runStartJson(singleTest()).find("\"kind\":\"single\""), std::string::npos);
  EXPECT_NE(runStartJson(training()).find("\"kind\":\"training\""), std::string::npos);
}

// Replaces the first occurrence of `from` in the text of a valid run.
std::string edited(const RunStart& start, const std::string& from, const std::string& to) {
  std::string text = runStartJson(start);
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // When the pattern is absent the text comes back unedited, after the expectation above has
  // already failed and named it.
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The text of a run changed before it is written.
template <typename Change>
std::string changed(RunStart start, Change change) {
  // The run is taken by value, so the caller's copy stays intact for the next case.
  change(start);
  return runStartJson(start);
}

TEST(RunStartText, RefusesTextsThatDescribeNoRun) {
  const RunStart t = training();
  const RunStart c = continuousTest(2);
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not an object", "[1,2]"},
      {"cut short", runStartJson(t).substr(0, 80)},
      {"trailing text", runStartJson(t) + "x"},
      {"unknown kind", edited(t, "\"training\"", "\"lesson\"")},
      {"no run", edited(t, "\"run\":1,", "")},
      {"run 0 is the calibration", edited(t, "\"run\":1,", "\"run\":0,")},
      {"run with a fraction", edited(t, "\"run\":1,", "\"run\":1.5,")},
      {"run as a string", edited(t, "\"run\":1,", "\"run\":\"1\",")},
      {"state as a number", edited(t, "[\"0\",\"1\"", "[0,\"1\"")},
      {"state beyond 64 bits", edited(t, "\"18446744073709551615\"", "\"18446744073709551616\"")},
      {"state negative", edited(t, "[\"0\",", "[\"-1\",")},
      {"three words of state", edited(t, "[\"0\",\"1\",", "[\"1\",")},
      {"speed 0", edited(t, "\"speed\":3", "\"speed\":0")},
      {"more stars than the table", edited(t, "\"num_stars\":300", "\"num_stars\":301")},
      {"options without the clock", edited(t, "\"show_clock\":false,", "")},
      {"clock as a number", edited(t, "\"show_clock\":false", "\"show_clock\":0")},
      {"delay beyond 16 bits", edited(t, "\"idle_delay\":32767", "\"idle_delay\":32768")},
      {"mean interval 0", changed(t, [](RunStart& s) { s.meanInterval = 0; })},
      {"mean interval not a number", changed(t, [](RunStart& s) { s.meanInterval = NAN; })},
      {"next arrival infinite", changed(t, [](RunStart& s) { s.nextSlowTick = INFINITY; })},
      {"training with minutes", edited(t, "\"minutes\":0", "\"minutes\":1")},
      {"training with a profile", edited(t, "\"profile\":[]", "\"profile\":[1]")},
      {"profile one short", changed(c, [](RunStart& s) { s.profile.pop_back(); })},
      {"a rate missing", changed(c, [](RunStart& s) { s.minuteRates.pop_back(); })},
      {"a profile entry 0", changed(c, [](RunStart& s) { s.profile[1] = 0; })},
      {"continuous without minutes", changed(c,
                                             [](RunStart& s) {
                                               s.minutes = 0;
                                               s.minuteRates.clear();
                                               // Two entries keep the profile at minutes + 2, so
                                               // its length agrees with the zero minutes.
                                               s.profile.resize(2);
                                             })},
      {"60 minutes", edited(c, "\"minutes\":2", "\"minutes\":60")},
      {"repeated member", edited(t, "\"run\":1,", "\"run\":1,\"run\":2,")},
  };
  for (const auto& bad : cases)
    EXPECT_FALSE(parseRunStart(bad.text).has_value()) << bad.why << "\n" << bad.text;
}

TEST(RunStartText, TakesBlanksAndMembersItDoesNotKnow) {
  // A peer may write the object again with blanks and members of its own.
  const RunStart start = singleTest();
  std::string text = runStartJson(start);
  // Cuts off the closing brace, appends an unknown member with nested values and an escape, then
  // closes the object again.
  text =
      " \n" + text.substr(0, text.size() - 1) + ", \"note\" : {\"a\":[true,null,\"\\u00e9\"]} }\t";
  const std::optional<RunStart> back = parseRunStart(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(*back, start);
}

}  // namespace
}  // namespace zerath
