/*
 * Checks how command-line words become an options record and an outcome. A table feeds word lists
 * to the parser and compares the record with a default one that the row has altered. Further tests
 * merge preferred words with given ones before parsing, confirm that a rejected line changes
 * nothing, and try the integer and real number parsers directly.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace zerath {
namespace {

// The default change does nothing, so Invalid and Help rows can leave it out; the Valid row with
// no words also does, and thus expects plain defaults.
struct OptionCase {
  std::vector<std::string> words;
  ParseOutcome outcome;
  // Applied to a default record to give the expected record (Valid only).
  std::function<void(Options&)> change = [](Options&) {};
};

// Doubles are compared exactly, so "25e-1" must give the same value as the literal 2.5. A negative
// zero still equals 0.0. A field added to the record goes unchecked until it gets a line here.
void expectSame(const Options& got, const Options& want, const std::string& label) {
  EXPECT_EQ(got.radx, want.radx) << label;
  EXPECT_EQ(got.rady, want.rady) << label;
  EXPECT_EQ(got.speed, want.speed) << label;
  EXPECT_EQ(got.num_stars, want.num_stars) << label;
  EXPECT_EQ(got.r, want.r) << label;
  EXPECT_EQ(got.v, want.v) << label;
  EXPECT_EQ(got.dur, want.dur) << label;
  EXPECT_EQ(got.show_clock, want.show_clock) << label;
  EXPECT_EQ(got.beep, want.beep) << label;
}

// The quotes keep empty words and stray spaces visible in a failure message: "-r" and " 2" give [
// '-r' ' 2' ], and no words give [ ].
std::string join(const std::vector<std::string>& words) {
  std::string s = "[";
  for (const auto& w : words) s += " '" + w + "'";
  return s + " ]";
}

TEST(Options, CommandLineTable) {
  using O = Options;
  const auto V = ParseOutcome::Valid, I = ParseOutcome::Invalid, H = ParseOutcome::Help;
  // Rows sit on both sides of a limit: speed 0 and 4 fail, 1 and 3 pass. A repeated option takes
  // its last value, so -v 20 -v 60 gives 60. A real too large to represent is rejected, while one
  // too small, such as 1e-400, counts as zero.
  const std::vector<OptionCase> cases = {
      {{}, V},
      {{"-help"}, H},
      {{"-s", "2", "-help", "-b"}, H},
      {{"-help", "-s", "2"}, H},
      {{"-s", "1"}, V, [](O& o) { o.speed = 1; }},
      {{"-s", "3"}, V, [](O& o) { o.speed = 3; }},
      {{"-s", "0"}, I},
      {{"-s", "4"}, I},
      {{"-s", "2.0"}, I},
      {{"-s", "+2"}, V, [](O& o) { o.speed = 2; }},
      {{"-r", "1"}, V, [](O& o) { o.r = 1.0; }},
      {{"-r", "3"}, V, [](O& o) { o.r = 3.0; }},
      {{"-r", "2.5"}, V, [](O& o) { o.r = 2.5; }},
      {{"-r", "0.99"}, I},
      {{"-r", "3.01"}, I},
      {{"-r", "2e0"}, V, [](O& o) { o.r = 2.0; }},
      {{"-r", "1E+0"}, V, [](O& o) { o.r = 1.0; }},
      {{"-r", "25e-1"}, V, [](O& o) { o.r = 2.5; }},
      {{"-r", "+2"}, V, [](O& o) { o.r = 2.0; }},
      {{"-r", "2."}, V, [](O& o) { o.r = 2.0; }},
      {{"-rp", ".5", "5."}, V, [](O& o) { o.radx = 0.5, o.rady = 5.0; }},
      {{"-r", "-"}, I},
      {{"-r", "."}, I},
      {{"-r", "e5"}, I},
      {{"-r", "1e"}, I},
      {{"-r", "1e+"}, I},
      {{"-r", "2x"}, I},
      {{"-r", " 2"}, I},
      {{"-r", "inf"}, I},
      {{"-r", "nan"}, I},
      {{"-r", "0x2"}, I},
      {{"-r", "1e999"}, I},
      {{"-rp", "1e99999999999999999999", "0"}, I},
      {{"-rp", "1e-400", "-0.0001e-99999"}, V, [](O& o) { o.radx = 0.0, o.rady = 0.0; }},
      {{"-st", "0"}, V, [](O& o) { o.num_stars = 0; }},
      {{"-st", "300"}, V, [](O& o) { o.num_stars = 300; }},
      {{"-st", "301"}, I},
      {{"-st", "-1"}, I},
      {{"-st", "70000"}, I},  // would wrap to 4464 in 16 bits
      {{"-st", "65536"}, I},  // would wrap to 0
      {{"-v", "99999999999999999999999"}, I},
      {{"-v", "-99999999999999999999999"}, I},
      {{"-v", "10"}, V, [](O& o) { o.v = 10; }},
      {{"-v", "70"}, V, [](O& o) { o.v = 70; }},
      {{"-v", "9"}, I},
      {{"-v", "71"}, I},
      {{"-v", "20", "-v", "60"}, V, [](O& o) { o.v = 60; }},
      {{"-pt", "1"}, V, [](O& o) { o.dur = 1.0; }},
      {{"-pt", "5.0"}, V, [](O& o) { o.dur = 5.0; }},
      {{"-pt", "5.01"}, I},
      {{"-rp", "100", "-100"}, V, [](O& o) { o.radx = 100.0, o.rady = -100.0; }},
      {{"-rp", "-100.0", "100"}, V, [](O& o) { o.radx = -100.0, o.rady = 100.0; }},
      {{"-rp", "100.5", "0"}, I},
      {{"-rp", "0", "-101"}, I},
      {{"-rp", "10"}, I},
      {{"-rp", "10", "x"}, I},
      {{"-rp", "10", "-b"}, I},
      {{"-s"}, I},
      {{"-s", "-b"}, I},
      {{"-s", "-help"}, I},  // "-help" is the value of "-s"
      {{"-S", "2"}, I},
      {{"-B"}, I},
      {{"2"}, I},
      {{""}, I},
      {{"-b", "-nc", "-b"}, V, [](O& o) { o.beep = true, o.show_clock = false; }},
      {{"-nc"}, V, [](O& o) { o.show_clock = false; }},
      {{"-s", "3", "-r", "1.5", "-v", "30", "-rp", "-5", "7.5", "-pt", "2", "-st", "12", "-b"},
       V,
       [](O& o) {
         o.speed = 3, o.r = 1.5, o.v = 30, o.radx = -5.0, o.rady = 7.5, o.dur = 2.0,
         o.num_stars = 12;
         o.beep = true;
       }},
  };
  for (const auto& c : cases) {
    const std::string label = join(c.words);
    Options got;
    got.show_clock = false;  // parsing starts both flags afresh
    // The default is false, so a Valid row without -b passes only if the parser resets the flag
    // itself.
    got.beep = true;
    Options expected;
    c.change(expected);
    EXPECT_EQ(parseOptionWords(c.words, got), c.outcome) << label;
    // For Help and Invalid only the outcome is compared.
    if (c.outcome == ParseOutcome::Valid) expectSame(got, expected, label);
  }
}

// A line that turns out invalid is not half-applied.
// The settings file's options come first, so the command line wins; a file
// that is not valid by itself is left out whole, and "-help" still helps.
TEST(Options, PreferredOptionsThenTheCommandLine) {
  bool fileValid = false;
  Options o;
  // The merged words hold -r twice, 2.5 and then 3, and the later one wins; speed 2 and the beep
  // come through from the preferred words.
  ASSERT_EQ(parseOptionWords(
                preferredThenGiven({"-s", "2", "-r", "2.5", "-b"}, {"-r", "3"}, fileValid), o),
            ParseOutcome::Valid);
  EXPECT_TRUE(fileValid);
  EXPECT_EQ(o.speed, 2);
  EXPECT_EQ(o.r, 3.0);
  EXPECT_TRUE(o.beep);

  const std::vector<std::string> given = {"-v", "20"};
  // Speed 9 is outside 1 to 3, so the preferred words are dropped and the given ones come back
  // unchanged.
  EXPECT_EQ(preferredThenGiven({"-s", "9"}, given, fileValid), given);
  EXPECT_FALSE(fileValid);
  // Preferred words that ask for help count as not valid, just like a bad value.
  EXPECT_EQ(preferredThenGiven({"-help"}, given, fileValid), given);
  EXPECT_FALSE(fileValid);
  Options help;
  EXPECT_EQ(parseOptionWords(preferredThenGiven({"-s", "2"}, {"-help"}, fileValid), help),
            ParseOutcome::Help);
  EXPECT_EQ(preferredThenGiven({}, given, fileValid), given);
  EXPECT_TRUE(fileValid);
}

TEST(Options, InvalidLineLeavesTheRecordAlone) {
  Options o;
  o.speed = 2;
  // Only the last value is wrong, 301 against a limit of 300. A parser writing straight into the
  // record would already have set speed 3, v 20 and the beep.
  EXPECT_EQ(parseOptionWords({"-s", "3", "-v", "20", "-b", "-st", "301"}, o),
            ParseOutcome::Invalid);
  EXPECT_EQ(o.speed, 2);
  // This is the default, which the test never sets itself.
  EXPECT_EQ(o.v, 50);
  EXPECT_FALSE(o.beep);
}

TEST(Options, NumberGrammars) {
  long n = 0;
  double d = 0;
  EXPECT_TRUE(parseIntegerWord("-42", n));
  EXPECT_EQ(n, -42);
  EXPECT_TRUE(parseIntegerWord("007", n));
  EXPECT_EQ(n, 7);
  // The whole word must be the number, so a space at either end fails. The twenty nines exceed
  // even a 64-bit long.
  for (const char* bad :
       {"", "+", "-", "+-1", "--1", "1.0", "1e2", " 1", "1 ", "0x10", "99999999999999999999"})
    EXPECT_FALSE(parseIntegerWord(bad, n)) << bad;
  EXPECT_TRUE(parseRealWord("-1.5e+2", d));
  EXPECT_EQ(d, -150.0);
  EXPECT_TRUE(parseRealWord("-.5", d));
  EXPECT_EQ(d, -0.5);
  // An exponent needs digits and takes no fraction. 1e400 is well formed but exceeds the largest
  // double, about 1.8e308.
  for (const char* bad : {"", "+", ".", "-.", "e", "1e", "1e-", "1.2.3", "1e2.0", "1ee2", "--1",
                          "infinity", "1,5", "1e400"})
    EXPECT_FALSE(parseRealWord(bad, d)) << bad;
}

}  // namespace
}  // namespace zerath
