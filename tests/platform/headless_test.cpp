// The pieces of the headless tool: its command line, the trace format, the
// scripted keyboard on a virtual clock, the shots and the display.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/headless/headless_display.h"
#include "platform/headless/json_trace.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/shot_plan.h"
#include "platform/headless/tool_options.h"
#include "platform/headless/virtual_clock.h"
#include "platform/png_writer.h"

namespace zerath {
namespace {

namespace fs = std::filesystem;

ToolCommand parse(std::vector<std::string> args, ToolOptions& o, std::string& error) {
  return parseToolOptions(args, o, error);
}

TEST(ToolOptions, ToolOptionsThenProgramWords) {
  ToolOptions o;
  std::string error;
  ASSERT_EQ(parse({"--seed", "42", "--keys", "Space +30 Space", "--shot-at-wait", "1:w.png",
                   "--shot-at-tick=2:300:a:b.png", "--shot-final", "f.png", "--timeout", "1.5",
                   "--trace", "t.jsonl", "--no-graphics", "--date", "2024-02-29", "--time",
                   "23:59:58", "-s", "2", "--seed", "7"},
                  o, error),
            ToolCommand::Run)
      << error;
  EXPECT_EQ(o.seed, 42u);
  ASSERT_EQ(o.keys.keys.size(), 2u);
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
  EXPECT_EQ(o.timeOfDayMicros, ((int64_t{23} * 60 + 59) * 60 + 58) * 1000000);
  // The program's words pass unchanged, "--seed" among them.
  EXPECT_EQ(o.programArgs, (std::vector<std::string>{"-s", "2", "--seed", "7"}));

  ASSERT_EQ(parse({"--real-time", "--", "--keys", "x"}, o, error), ToolCommand::Run);
  EXPECT_TRUE(o.realTime);
  EXPECT_EQ(o.programArgs, (std::vector<std::string>{"--keys", "x"}));
  EXPECT_DOUBLE_EQ(o.timeoutSeconds, 600);

  EXPECT_EQ(parse({"--seed", "1", "--help", "--bogus"}, o, error), ToolCommand::Help);
}

TEST(ToolOptions, BadOptionsAreOneLineErrors) {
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
    ToolOptions o;
    std::string error;
    EXPECT_EQ(parse(args, o, error), ToolCommand::Error) << args[0] << " " << args.back();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  EXPECT_NE(toolHelpText().find("--shot-at-tick"), std::string::npos);
}

TEST(TraceFormat, LinesAreCompactJsonWithFieldsInOrder) {
  EXPECT_EQ(formatTraceLine("tick", 0, 17, {}), R"({"event":"tick","run":0,"tick":17})");
  EXPECT_EQ(formatTraceLine("meteor", 2, -1,
                            {{"kind", "shower"}, {"n", 3}, {"bright", false}, {"x", 0.1}}),
            R"({"event":"meteor","run":2,"tick":-1,"kind":"shower","n":3,"bright":false,)"
            R"("x":0.10000000000000001})");
  EXPECT_EQ(jsonNumber(std::nan("")), "null");
  EXPECT_EQ(jsonNumber(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(jsonNumber(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(jsonNumber(2.5), "2.5");
  double third = 1.0 / 3.0;
  EXPECT_EQ(std::stod(jsonNumber(third)), third);
}

TEST(TraceFormat, StringsAreEscapedAndAlwaysValidJson) {
  EXPECT_EQ(jsonString("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(jsonString("\n\r\t\x01\x7f"), R"("\n\r\t\u0001\u007f")");
  EXPECT_EQ(jsonString("caf\xc3\xa9"), "\"caf\xc3\xa9\"");          // valid UTF-8 kept
  EXPECT_EQ(jsonString("x\xe9y"), R"("x\u00e9y")");                 // a stray byte escaped
  EXPECT_EQ(jsonString("\xc3"), R"("\u00c3")");                      // cut sequence
  EXPECT_EQ(jsonString("\xed\xa0\x80"), R"("\u00ed\u00a0\u0080")");  // a surrogate
  EXPECT_EQ(jsonString(std::string("a\0b", 3)), R"("a\u0000b")");
}

TEST(TraceFile, WritesEveryLineAtOnceAndReportsFailures) {
  fs::path file = fs::temp_directory_path() / "zerath-trace-test.jsonl";
  TraceFile trace;
  std::string why;
  ASSERT_TRUE(trace.open(file.string(), why)) << why;
  trace.writeLine("{\"a\":1}");
  {
    // Already on disk before the close: a timeout can cut the tool short.
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "{\"a\":1}");
  }
  trace.writeLine("{\"b\":2}");
  EXPECT_TRUE(trace.close(why)) << why;
  std::ifstream in(file);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(all, "{\"a\":1}\n{\"b\":2}\n");
  fs::remove(file);

  TraceFile bad;
  EXPECT_FALSE(bad.open("/nonexistent-dir/t.jsonl", why));
  EXPECT_NE(why.find("/nonexistent-dir/t.jsonl"), std::string::npos);
  if (fs::exists("/dev/full")) {
    TraceFile full;
    ASSERT_TRUE(full.open("/dev/full", why)) << why;
    full.writeLine("{}");
    EXPECT_FALSE(full.close(why));
  }
}

TEST(ScriptedKeys, HoldsMoveTheVirtualClockOnlyAtBlockingReads) {
  VirtualClock clock(0, {}, 1);
  ScriptedKeyboard keys(clock, {{'a', 0}, {'b', 2000000}}, 500000);
  EXPECT_TRUE(keys.keyPressed());
  EXPECT_EQ(keys.readKey(), 'a');
  // The next key is held back: not waiting yet for the non-blocking test.
  EXPECT_FALSE(keys.keyPressed());
  clock.waitMillis(1999);
  EXPECT_FALSE(keys.keyPressed());
  clock.waitMillis(1);
  EXPECT_TRUE(keys.keyPressed());
  EXPECT_EQ(keys.readKey(), 'b');
  EXPECT_EQ(clock.monotonicMicros(), 2000000);
  // The trailing hold passes before the quit request.
  EXPECT_FALSE(keys.keyPressed());
  EXPECT_THROW(keys.readKey(), QuitRequest);
  EXPECT_EQ(clock.monotonicMicros(), 2500000);
  EXPECT_EQ(keys.waits(), 3);

  // A blocking read moves time on to the moment the key is due.
  VirtualClock clock2(0, {}, 1);
  ScriptedKeyboard later(clock2, {{'x', 3000000}});
  EXPECT_EQ(later.readKey(), 'x');
  EXPECT_EQ(clock2.monotonicMicros(), 3000000);
}

TEST(ScriptedKeys, QuitCheckTurnsIntoAQuitRequest) {
  VirtualClock clock(0, {}, 1);
  ScriptedKeyboard keys(clock, {{'a', 0}, {'b', 0}});
  bool signalled = false;
  int beforeWaits = 0;
  keys.setQuitCheck([&] { return signalled; });
  keys.setBeforeWait([&] { ++beforeWaits; });
  EXPECT_EQ(keys.readKey(), 'a');
  signalled = true;
  EXPECT_THROW(keys.keyPressed(), QuitRequest);
  EXPECT_THROW(keys.readKey(), QuitRequest);
  EXPECT_EQ(beforeWaits, 2);  // the screen is presented before the wait all the same
}

TEST(VirtualClockTest, DateMovesOnAtMidnight) {
  const int64_t second = 1000000, day = 86400 * second;
  VirtualClock clock(day - second, Date{2024, 12, 31}, 1);
  EXPECT_EQ(clock.today().day, 31);
  clock.advanceBy(2 * second);
  Date d = clock.today();
  EXPECT_EQ(d.year, 2025);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(clock.timeOfDay().second, 1);
  EXPECT_EQ(clock.timeOfDay().hour, 0);

  VirtualClock leap(0, Date{2024, 2, 28}, 1);
  leap.advanceBy(day);
  EXPECT_EQ(leap.today().month, 2);
  EXPECT_EQ(leap.today().day, 29);
  leap.advanceBy(day);
  EXPECT_EQ(leap.today().month, 3);
  EXPECT_EQ(leap.today().day, 1);
}

TEST(Shots, TakenAtTheirMomentAndMissingOnesReported) {
  fs::path dir = fs::temp_directory_path() / "zerath-shots-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto at = [&](const char* name) { return (dir / name).string(); };
  Raster raster;
  ShotPlan shots(raster, {{2, at("w2.png")}, {9, at("w9.png")}},
                 {{1, 5, at("t.png")}, {0, 5, at("never.png")}}, at("final.png"));
  shots.beforeWait();
  raster.PutPixel(10, 10, 15);
  shots.beforeWait();  // the second wait: the pixel is on this shot
  raster.PutPixel(11, 10, 15);
  shots.tickDone(1, 4);
  shots.tickDone(1, 5);
  raster.PutPixel(12, 10, 15);
  shots.tickDone(1, 5);  // taken once only
  shots.finalScreen();
  raster.ClearViewPort();
  shots.finalScreen();
  EXPECT_TRUE(shots.finalTaken());

  auto litCount = [](const std::string& file) {
    int w = 0, h = 0, lit = 0;
    std::vector<uint8_t> rgb;
    std::string why;
    EXPECT_TRUE(readRgbPng(file, w, h, rgb, why)) << why;
    for (size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] != 0;
    return lit;
  };
  EXPECT_EQ(litCount(at("w2.png")), 1);
  EXPECT_EQ(litCount(at("t.png")), 2);
  EXPECT_EQ(litCount(at("final.png")), 3);
  EXPECT_FALSE(fs::exists(at("w9.png")));

  auto problems = shots.problems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("w9.png"), std::string::npos);
  EXPECT_NE(problems[1].find("never.png"), std::string::npos);

  ShotPlan unwritable(raster, {{1, at("no/dir/x.png")}}, {}, at("f2.png"));
  unwritable.beforeWait();
  auto lines = unwritable.problems();
  ASSERT_EQ(lines.size(), 2u);  // the write failed; the final shot never came
  EXPECT_NE(lines[0].find("no/dir/x.png"), std::string::npos);
  EXPECT_NE(lines[1].find("f2.png"), std::string::npos);
  fs::remove_all(dir);
}

TEST(HeadlessDisplayTest, FinalScreenAtTheFirstCloseOfAnOpenSurfaceOnly) {
  int finals = 0;
  HeadlessDisplay display("", [&] { ++finals; });
  std::string why;
  display.close();  // never opened: no screen to keep
  EXPECT_EQ(finals, 0);
  ASSERT_TRUE(display.open(why));
  EXPECT_TRUE(display.isOpen());
  display.close();
  display.close();
  EXPECT_EQ(finals, 1);
  EXPECT_FALSE(display.isOpen());

  HeadlessDisplay none("graphics disabled", [&] { ++finals; });
  EXPECT_FALSE(none.open(why));
  EXPECT_EQ(why, "graphics disabled");
  none.close();
  EXPECT_EQ(finals, 1);
}

}  // namespace
}  // namespace zerath
