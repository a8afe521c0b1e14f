// The pieces of the headless backend: the trace format, the scripted
// keyboard on a virtual clock, the shots and the display.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/headless/headless_display.h"
#include "platform/headless/json_trace.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/shot_plan.h"
#include "platform/headless/virtual_clock.h"
#include "platform/png/png_writer.h"

namespace zerath {
namespace {

namespace fs = std::filesystem;

TEST(TraceFormat, LinesAreCompactJsonWithFieldsInOrder) {
  EXPECT_EQ(formatTraceLine("tick", 0, 17, {}), R"({"event":"tick","run":0,"tick":17})");
  // The number 0.1 is written with 17 significant digits, enough for any double to read back as
  // exactly the same value.
  EXPECT_EQ(formatTraceLine("meteor", 2, -1,
                            {{"kind", "shower"}, {"n", 3}, {"bright", false}, {"x", 0.1}}),
            R"({"event":"meteor","run":2,"tick":-1,"kind":"shower","n":3,"bright":false,)"
            R"("x":0.10000000000000001})");
  // JSON has no way to write NaN or the infinities, so they become null and the line stays
  // parseable.
  EXPECT_EQ(jsonNumber(std::nan("")), "null");
  EXPECT_EQ(jsonNumber(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(jsonNumber(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(jsonNumber(2.5), "2.5");
  double third = 1.0 / 3.0;
  EXPECT_EQ(std::stod(jsonNumber(third)), third);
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
  // This device opens normally and refuses the data. The failed writeLine reports nothing at the
  // call, so the failure has to be remembered until close returns it.
  if (fs::exists("/dev/full")) {
    TraceFile full;
    ASSERT_TRUE(full.open("/dev/full", why)) << why;
    full.writeLine("{}");
    EXPECT_FALSE(full.close(why));
  }
}

TEST(ScriptedKeys, HoldsMoveTheVirtualClockOnlyAtBlockingReads) {
  VirtualClock clock(0, {}, 1);
  // Each hold counts in microseconds before its key: 'a' is due at once, 'b' two seconds later,
  // and the last argument is the hold after the final key.
  ScriptedKeyboard keys(clock, {{'a', 0}, {'b', 2000000}}, 500000);
  EXPECT_TRUE(keys.keyPressed());
  EXPECT_EQ(keys.readKey(), 'a');
  // The next key is held back: not waiting yet for the non-blocking test.
  EXPECT_FALSE(keys.keyPressed());
  // At 1999 ms 'b' is still one millisecond short; the next step makes it due exactly at 2000 ms.
  clock.waitMillis(1999);
  EXPECT_FALSE(keys.keyPressed());
  clock.waitMillis(1);
  EXPECT_TRUE(keys.keyPressed());
  EXPECT_EQ(keys.readKey(), 'b');
  // The key was already due, so the blocking read added no time.
  EXPECT_EQ(clock.monotonicMicros(), 2000000);
  // The trailing hold passes before the quit request.
  EXPECT_FALSE(keys.keyPressed());
  // With no keys left, the read first moves the clock over the trailing hold, from 2000000 to
  // 2500000, and then throws. The keyPressed call before it moved nothing.
  EXPECT_THROW(keys.readKey(), QuitRequest);
  EXPECT_EQ(clock.monotonicMicros(), 2500000);
  // The three readKey calls count, including the one that threw; the keyPressed calls do not.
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
  // 'b' is due at once, yet both calls below throw, so the quit check takes precedence over keys
  // that are ready.
  signalled = true;
  EXPECT_THROW(keys.keyPressed(), QuitRequest);
  EXPECT_THROW(keys.readKey(), QuitRequest);
  // One call for each readKey, also for the one that throws; keyPressed does not trigger the
  // callback.
  EXPECT_EQ(beforeWaits, 2);  // the screen is presented before the wait all the same
}

TEST(VirtualClockTest, DateMovesOnAtMidnight) {
  const int64_t second = 1000000, day = 86400 * second;
  // The clock starts one second before midnight, so two seconds later it is 00:00:01 on the next
  // day, which here also carries over into a new month and year.
  VirtualClock clock(day - second, Date{2024, 12, 31}, 1);
  EXPECT_EQ(clock.today().day, 31);
  clock.advanceBy(2 * second);
  Date d = clock.today();
  EXPECT_EQ(d.year, 2025);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(clock.timeOfDay().second, 1);
  EXPECT_EQ(clock.timeOfDay().hour, 0);

  // 2024 is a leap year, so 28 February is followed by the 29th and only then by 1 March.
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
  // Files left by an earlier run would spoil the check below that w9.png does not exist.
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto at = [&](const char* name) { return (dir / name).string(); };
  Raster raster;
  // Wait shots are keyed by the number of the wait, tick shots by run and tick. Only two waits
  // happen and run 0 never reaches tick 5, so w9.png and never.png stay untaken.
  ShotPlan shots(raster, {{2, at("w2.png")}, {9, at("w9.png")}},
                 {{1, 5, at("t.png")}, {0, 5, at("never.png")}}, at("final.png"));
  shots.beforeWait();
  raster.putPixel(10, 10, 15);
  shots.beforeWait();  // the second wait: the pixel is on this shot
  raster.putPixel(11, 10, 15);
  // Same run but a different tick, so no shot is taken yet.
  shots.tickDone(1, 4);
  shots.tickDone(1, 5);
  raster.putPixel(12, 10, 15);
  shots.tickDone(1, 5);  // taken once only
  shots.finalScreen();
  // Clears the screen before asking again: final.png must still show three pixels, which proves
  // that the first call is the one kept.
  raster.clearViewPort();
  shots.finalScreen();
  EXPECT_TRUE(shots.finalTaken());

  auto litCount = [](const std::string& file) {
    int w = 0, h = 0, lit = 0;
    std::vector<uint8_t> rgb;
    std::string why;
    EXPECT_TRUE(readRgbPng(file, w, h, rgb, why)) << why;
    // Steps over whole RGB triples and looks at red alone, which is enough for the colour 15
    // pixels drawn here.
    for (size_t i = 0; i < rgb.size(); i += 3) lit += rgb[i] != 0;
    return lit;
  };
  EXPECT_EQ(litCount(at("w2.png")), 1);
  EXPECT_EQ(litCount(at("t.png")), 2);
  EXPECT_EQ(litCount(at("final.png")), 3);
  EXPECT_FALSE(fs::exists(at("w9.png")));

  auto problems = shots.problems();
  ASSERT_EQ(problems.size(), 2u);
  // Wait shots are reported before tick shots, so the order of the lines is fixed.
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
  // Only the first of these two closes runs the callback, since the second finds the display
  // already closed.
  display.close();
  display.close();
  EXPECT_EQ(finals, 1);
  EXPECT_FALSE(display.isOpen());

  // The text given here makes open fail and comes back as its reason. Closing after the refused
  // open must not run the callback, so the count stays at 1.
  HeadlessDisplay none("graphics disabled", [&] { ++finals; });
  EXPECT_FALSE(none.open(why));
  EXPECT_EQ(why, "graphics disabled");
  none.close();
  EXPECT_EQ(finals, 1);
}

}  // namespace
}  // namespace zerath
