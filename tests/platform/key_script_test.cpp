/*
 * Checks the parser that turns a text script of keys and waits into key codes, each with the time
 * to hold it back. One table pairs accepted scripts with the codes and holds they must give, and a
 * second lists texts that must be refused. Parsed keys are copied into a local type, so that whole
 * lists can be compared and printed when they differ.
 */
#include "platform/headless/key_script.h"

#include <gtest/gtest.h>

#include <vector>

namespace zerath {
namespace {

struct Expected {
  int code;
  // Microseconds to wait before this key, so +1.5 in a script becomes 1500000.
  int64_t hold;
};

struct ScriptCase {
  const char* script;
  std::vector<Expected> keys;
  // Hold left over after the last key, with no key to carry it.
  int64_t trailing;
};

std::vector<Expected> flatten(const KeyScript& s) {
  std::vector<Expected> out;
  for (const auto& k : s.keys) out.push_back({k.code, k.holdMicros});
  return out;
}

bool operator==(const Expected& a, const Expected& b) {
  return a.code == b.code && a.hold == b.hold;
}
// GoogleTest finds this by argument-dependent lookup and uses it to show readable values in a
// failed comparison.
void PrintTo(const Expected& e, std::ostream* os) { *os << "{" << e.code << ", " << e.hold << "}"; }

TEST(KeyScript, EveryTokenKind) {
  // Function and cursor keys give two entries, a 0 and then a second code. A hold goes on the
  // first entry only: "+3 F1" gives {0, 3000000} and {59, 0}, just as "+2" before a quoted "12"
  // delays only the '1'.
  const std::vector<ScriptCase> cases = {
      {"", {}, 0},
      {"  \t\n ", {}, 0},
      {"1 . a Z + \"", {{'1', 0}, {'.', 0}, {'a', 0}, {'Z', 0}, {'+', 0}, {'"', 0}}, 0},
      {"Enter Esc Backspace Space Tab", {{13, 0}, {27, 0}, {8, 0}, {32, 0}, {9, 0}}, 0},
      {"enter ESC", {{13, 0}, {27, 0}}, 0},
      {"F1 F10 F11 F12", {{0, 0}, {59, 0}, {0, 0}, {68, 0}, {0, 0}, {133, 0}, {0, 0}, {134, 0}}, 0},
      {"Home Up PgUp Left Right End Down PgDn Ins Del",
       {{0, 0}, {71, 0}, {0, 0}, {72, 0}, {0, 0}, {73, 0}, {0, 0}, {75, 0}, {0, 0}, {77, 0},
        {0, 0}, {79, 0}, {0, 0}, {80, 0}, {0, 0}, {81, 0}, {0, 0}, {82, 0}, {0, 0}, {83, 0}},
       0},
      {"\"10.5\" Enter", {{'1', 0}, {'0', 0}, {'.', 0}, {'5', 0}, {13, 0}}, 0},
      {"\"a b\"", {{'a', 0}, {' ', 0}, {'b', 0}}, 0},
      // A hold belongs to the next key only; holds in a row add up.
      {"Space +30 Space", {{32, 0}, {32, 30000000}}, 0},
      {"+1.5 a +0.25 +0.25 b", {{'a', 1500000}, {'b', 500000}}, 0},
      {"+2 \"12\"", {{'1', 2000000}, {'2', 0}}, 0},
      {"+3 F1", {{0, 3000000}, {59, 0}}, 0},
      {"a +12.5", {{'a', 0}}, 12500000},
      {"+.5 a +7.", {{'a', 500000}}, 7000000},
  };
  for (const auto& c : cases) {
    KeyScript script;
    std::string error;
    ASSERT_TRUE(parseKeyScript(c.script, script, error)) << c.script << ": " << error;
    EXPECT_EQ(flatten(script), c.keys) << c.script;
    EXPECT_EQ(script.trailingHoldMicros, c.trailing) << c.script;
  }
}

TEST(KeyScript, ErrorsNameTheTokenAndLeaveTheScriptAlone) {
  const char* bad[] = {
      "Enterr", "F13",  "ab",          "+-1",   "+1e3", "+x",      "+1.2.3", "+.",
      "+nan",   "+inf", "+9999999999", "\"abc", "\"\"", "\"ab\"c", "a\x01",  "\xc3\xa9",
  };
  for (const char* text : bad) {
    KeyScript script;
    // A key put in beforehand shows whether a refused script has touched the caller's data.
    script.keys.push_back({'q', 7});
    std::string error;
    EXPECT_FALSE(parseKeyScript(text, script, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(error.find('\n'), std::string::npos) << text;
    ASSERT_EQ(script.keys.size(), 1u) << text;
  }
  KeyScript script;
  std::string error;
  // Two good tokens come before the bad one, so the message must name the token that failed and
  // not merely the first.
  ASSERT_FALSE(parseKeyScript("1 2 Bogus 3", script, error));
  EXPECT_NE(error.find("Bogus"), std::string::npos) << error;
}

}  // namespace
}  // namespace zerath
