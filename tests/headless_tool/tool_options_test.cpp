// The command line of the headless tool.
#include <gtest/gtest.h>

#include "headless/tool_options.h"

namespace zerath {
namespace {

ToolCommand parse(std::vector<std::string> args, ToolOptions& o, std::string& error) {
  return parseToolOptions(args, o, error);
}

// Tool options end at the first word that is not one of them, here "-s"; that word and the rest go
// to the program. A value may follow as the next word or after "=".
TEST(ToolOptions, ToolOptionsThenProgramWords) {
  ToolOptions o;
  std::string error;
  ASSERT_EQ(parse({"--seed",
                   "42",
                   "--keys",
                   "Space +30 Space",
                   "--shot-at-wait",
                   "1:w.png",
                   "--shot-at-tick=2:300:a:b.png",
                   "--shot-final",
                   "f.png",
                   "--timeout",
                   "1.5",
                   "--trace",
                   "t.jsonl",
                   "--no-graphics",
                   "--date",
                   "2024-02-29",
                   "--time",
                   "23:59:58",
                   "-s",
                   "2",
                   "--seed",
                   "7"},
                  o, error),
            ToolCommand::Run)
      << error;
  // The later "--seed 7" stands behind "-s", so it must not replace 42.
  EXPECT_EQ(o.seed, 42u);
  ASSERT_EQ(o.keys.keys.size(), 2u);
  // "+30" is no key of its own: it puts 30 seconds, in microseconds, on the key after it.
  EXPECT_EQ(o.keys.keys[1].holdMicros, 30000000);
  ASSERT_EQ(o.waitShots.size(), 1u);
  EXPECT_EQ(o.waitShots[0].wait, 1);
  EXPECT_EQ(o.waitShots[0].file, "w.png");
  ASSERT_EQ(o.tickShots.size(), 1u);
  EXPECT_EQ(o.tickShots[0].run, 2);
  EXPECT_EQ(o.tickShots[0].tick, 300);
  EXPECT_EQ(o.tickShots[0].file, "a:b.png");  // only the first two colons split
  EXPECT_EQ(o.finalShot, "f.png");
  EXPECT_DOUBLE_EQ(o.timeoutSeconds, 1.5);
  EXPECT_EQ(o.traceFile, "t.jsonl");
  EXPECT_TRUE(o.noGraphics);
  EXPECT_FALSE(o.realTime);
  ASSERT_TRUE(o.date);
  EXPECT_EQ(o.date->day, 29);
  // 23:59:58 is 86398 seconds after midnight. Starting from int64_t keeps the product in 64 bits;
  // in microseconds it would overflow a 32-bit int.
  EXPECT_EQ(o.timeOfDayMicros, ((int64_t{23} * 60 + 59) * 60 + 58) * 1000000);
  // The program's words pass unchanged, "--seed" among them.
  EXPECT_EQ(o.programArgs, (std::vector<std::string>{"-s", "2", "--seed", "7"}));

  // Reuses the filled o on purpose: parsing has to start again from the defaults, or the words and
  // the timeout of 1.5 would remain. "--" ends the tool options and is itself dropped, so even
  // "--keys" reaches the program.
  ASSERT_EQ(parse({"--real-time", "--", "--keys", "x"}, o, error), ToolCommand::Run);
  EXPECT_TRUE(o.realTime);
  EXPECT_EQ(o.programArgs, (std::vector<std::string>{"--keys", "x"}));
  // 600 seconds is the default when no --timeout is given.
  EXPECT_DOUBLE_EQ(o.timeoutSeconds, 600);

  // Help is answered as soon as it is reached; the unknown option behind it causes no error.
  EXPECT_EQ(parse({"--seed", "1", "--help", "--bogus"}, o, error), ToolCommand::Help);
}

TEST(ToolOptions, TimeoutTakesTheRealsOfTheCommandLine) {
  // Digits may be missing on one side of the point, and either case of the exponent letter works.
  // 1e7 is still accepted, while 1e8 is among the errors of the next test.
  const std::pair<const char*, double> cases[] = {{"0", 0},      {"2.", 2},     {".25", 0.25},
                                                  {"1e3", 1000}, {"1E-1", 0.1}, {"10000000", 1e7}};
  for (const auto& [text, seconds] : cases) {
    ToolOptions o;
    std::string error;
    ASSERT_EQ(parse({"--timeout", text}, o, error), ToolCommand::Run) << text << ": " << error;
    EXPECT_DOUBLE_EQ(o.timeoutSeconds, seconds) << text;
  }
}

TEST(ToolOptions, BadOptionsAreOneLineErrors) {
  // Several entries sit just past a limit: 18446744073709551616 is 2^64, one more than a 64-bit
  // seed holds, and 2023 has no 29 February. "--real-time" and "--date" each parse alone and fail
  // only together.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},
      {"--seed"},
      {"--seed", "-1"},
      {"--seed", "x"},
      {"--seed", "18446744073709551616"},
      {"--keys", "Nope"},
      {"--shot-at-wait", "0:w.png"},
      {"--shot-at-wait", "w.png"},
      {"--shot-at-wait", "1:"},
      {"--shot-at-tick", "1:w.png"},
      {"--shot-at-tick", "-1:5:w.png"},
      {"--shot-at-tick", "0:0:w.png"},
      {"--shot-final", ""},
      {"--timeout", "-3"},
      {"--timeout", "soon"},
      {"--timeout", "nan"},
      {"--timeout", "inf"},
      {"--timeout", "+5"},
      {"--timeout", "1e8"},
      {"--timeout", "0x10"},
      {"--timeout", "1.5s"},
      {"--date", "2023-02-29"},
      {"--date", "2026-13-01"},
      {"--date", "26-12-22"},
      {"--time", "24:00:00"},
      {"--time", "12:60:00"},
      {"--time", "1:02:03"},
      {"--real-time", "--date", "2026-12-22"},
      {"--real-time=yes"},
  };
  for (const auto& args : bad) {
    // A fresh error string for each case, so a message left by an earlier one cannot satisfy the
    // check that it is not empty.
    ToolOptions o;
    std::string error;
    EXPECT_EQ(parse(args, o, error), ToolCommand::Error) << args[0] << " " << args.back();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  EXPECT_NE(toolHelpText().find("--shot-at-tick"), std::string::npos);
}

}  // namespace
}  // namespace zerath
