// A follower draws the program's runs from their descriptions alone: a whole
// session of the program (training, two single tests, a continuous test) is
// recorded, then every run is computed again by a FollowRun built from its
// text only, and must give the very same pictures, trace and last tick.
#include "shell/follow_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/run_start_text.h"
#include "shell/program.h"
#include "support/test_platform.h"

namespace zerath {
namespace {

using test_support::RecordingObserver;
using test_support::TestPlatform;

constexpr int64_t kSecond = 1000000;

ScriptedKey key(int code, int64_t hold = 0) { return {code, hold}; }

// The picture as the surface shows it: the colour numbers and the colours
// they show with.
struct Frame {
  std::vector<uint8_t> pixels;
  std::array<Rgb6, kColours> palette{};
  bool operator==(const Frame&) const = default;
};

std::array<Rgb6, kColours> paletteOf(const Raster& raster) {
  std::array<Rgb6, kColours> palette{};
  for (int c = 0; c < kColours; ++c) palette[static_cast<size_t>(c)] = raster.shownColour(c);
  return palette;
}

Frame frameOf(const Raster& raster) {
  return {std::vector<uint8_t>(raster.pixels().begin(), raster.pixels().end()), paletteOf(raster)};
}

// A quick fingerprint of the picture, taken at every tick.
uint64_t fingerprint(const Raster& raster) {
  uint64_t h = 0x243f6a8885a308d3ULL;
  const auto& p = raster.pixels();
  for (size_t i = 0; i < p.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, p.data() + i, sizeof word);
    h = (h ^ word) * 0x9e3779b97f4a7c15ULL;
    h ^= h >> 29;
  }
  for (const Rgb6& c : paletteOf(raster))
    h = (h ^ (c.red | c.green << 8 | c.blue << 16)) * 0x9e3779b97f4a7c15ULL;
  return h;
}

// Ticks where the pictures are compared whole: a spread over the run (with
// the last, twenty or more in a single test's 667 ticks), and every tick
// where a bright meteor's flash came or went.
bool chosenTick(int32_t tick) {
  static const std::set<int32_t> early = {1, 2, 3, 5, 10, 20, 40, 100};
  return early.count(tick) > 0 || (tick % 50 == 0 && tick <= 650) || tick % 150 == 0;
}

struct Event {
  std::string name;
  int32_t tick;
  std::vector<TraceField> fields;
};

bool operator==(const Event& a, const Event& b) {
  if (a.name != b.name || a.tick != b.tick || a.fields.size() != b.fields.size()) return false;
  for (size_t i = 0; i < a.fields.size(); ++i)
    if (std::string(a.fields[i].key) != b.fields[i].key || a.fields[i].value != b.fields[i].value)
      return false;
  return true;
}

std::string describe(const Event& e) {
  return e.name + " at " + std::to_string(e.tick) + " (" + std::to_string(e.fields.size()) +
         " fields)";
}

std::string firstDifference(const std::vector<Event>& a, const std::vector<Event>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (!(a[i] == b[i]))
      return "event " + std::to_string(i) + ": " + describe(a[i]) + " / " + describe(b[i]);
  std::string tail;
  for (size_t i = std::min(a.size(), b.size()); i < std::max(a.size(), b.size()); ++i)
    tail += " " + describe(i < a.size() ? a[i] : b[i]);
  return "lengths " + std::to_string(a.size()) + " / " + std::to_string(b.size()) + tail;
}

// Every trace event of each run, by run.
class RunEvents : public Observer {
 public:
  std::map<int32_t, std::vector<Event>> byRun;
  std::set<std::pair<int32_t, int32_t>> flashTicks;
  void event(const char* name, int32_t run, int32_t tick,
             std::initializer_list<TraceField> fields) override {
    if (run == 0) return;
    byRun[run].push_back({name, tick, std::vector<TraceField>(fields)});
    const std::string n = name;
    if (n == "flash_on" || n == "flash_off") flashTicks.insert({run, tick});
  }
  // The events from the run's start (at tick 0) to its end, the last tick's
  // included: the dialogues after a run still count as its own, at tick 0.
  std::vector<Event> during(int32_t run) const {
    std::vector<Event> events = byRun.at(run);
    auto ticking =
        std::find_if(events.begin(), events.end(), [](const Event& e) { return e.tick > 0; });
    auto after = std::find_if(ticking, events.end(), [](const Event& e) { return e.tick == 0; });
    events.erase(after, events.end());
    return events;
  }
  // Events of that name in the run; of that pool's records when one is named.
  int count(int32_t run, const std::string& name, const char* pool = nullptr) const {
    int n = 0;
    auto it = byRun.find(run);
    if (it == byRun.end()) return 0;
    const TraceField poolField("pool", pool ? pool : "");
    for (const Event& e : it->second)
      n += e.name == name && (!pool || (!e.fields.empty() && e.fields[0].value == poolField.value));
    return n;
  }
};

struct RecordedRun {
  std::string text;
  RunStart start;
  int32_t endTick = 0;
  RunEnding how = RunEnding::Key;
  std::vector<uint64_t> fingerprints;  // ticks 1, 2, ...
  std::map<int32_t, Frame> frames;
  Frame last;
};

// Hears the program's runs as a class's server would: the description
// through its text, each tick's picture, the end.
class RunRecorder : public Audience {
 public:
  RunRecorder(const Raster& raster, const RunEvents& events) : raster_(raster), events_(events) {}
  std::vector<RecordedRun> runs;

  void runStarted(const RunStart& start) override {
    RecordedRun run;
    run.text = runStartJson(start);
    const std::optional<RunStart> parsed = parseRunStart(run.text);
    ASSERT_TRUE(parsed.has_value()) << run.text;
    run.start = *parsed;
    runs.push_back(std::move(run));
  }
  void tickDone(int32_t run, int32_t tick) override {
    if (run == 0) return;
    RecordedRun& r = runs.back();
    ASSERT_EQ(static_cast<size_t>(tick), r.fingerprints.size() + 1);
    r.fingerprints.push_back(fingerprint(raster_));
    lastPalette_ = paletteOf(raster_);
    if (chosenTick(tick) || events_.flashTicks.count({run, tick}))
      r.frames[tick] = frameOf(raster_);
  }
  // Called before the end clears the sky; only the flash is already off.
  void runEnded(int32_t, int32_t tick, RunEnding how) override {
    RecordedRun& r = runs.back();
    r.endTick = tick;
    r.how = how;
    r.last = {frameOf(raster_).pixels, lastPalette_};
  }
  std::optional<int> storeResults() override { return 0; }

 private:
  const Raster& raster_;
  const RunEvents& events_;
  std::array<Rgb6, kColours> lastPalette_{};
};

// The session: training at 30 a second for a minute, two single tests of
// 20 s, a continuous test of one minute with its beep; at speed 3, and the
// most bright meteors the options allow.
std::deque<ScriptedKey> sessionKeys() {
  return {key(' '), key(' ', kSecond),
          // training
          key('1', kSecond), key('3'), key('0'), key(kKeyEnter), key(' '), key(' ', 60 * kSecond),
          key('0', kSecond), key(kKeyEnter),
          // two single tests
          key('2'), key(' '), key(' ', 20 * kSecond), key('7', kSecond), key(kKeyEnter), key(' '),
          key(' ', 20 * kSecond), key('4', kSecond), key(kKeyEnter), key(kKeyEscape),
          // a continuous test of one minute
          key('3'), key('1'), key(kKeyEnter), key(' '), key('3', 70 * kSecond), key(kKeyEnter),
          key('0')};
}

struct Session {
  RunEvents events;
  std::vector<RecordedRun> runs;
};

// Recorded once for every test here: the program's runs take a while.
const Session& recordedSession() {
  static const Session session = [] {
    Session s;
    TestPlatform tp(sessionKeys(), 20261226);
    // The trace goes to the run events as well as to the usual recorder.
    Platform platform = tp.platform;
    Platform traced{platform.raster, platform.display, platform.keyboard,
                    platform.clock,  platform.speaker, platform.console,
                    s.events,        platform.store,   platform.files};
    RunRecorder recorder(tp.raster, s.events);
    const int status = runProgram(traced, {"-s", "3", "-r", "1", "-b"}, &recorder);
    EXPECT_EQ(status, 0);
    s.runs = std::move(recorder.runs);
    return s;
  }();
  return session;
}

// A display that keeps what it was asked to show.
class KeptFrames : public Display {
 public:
  explicit KeptFrames(const Raster& raster) : raster_(raster) {}
  bool open(std::string&) override { return true; }
  void present() override {
    ++presents;
    shown = frameOf(raster_);
  }
  void close() override {}
  bool isOpen() const override { return true; }
  int presents = 0;
  Frame shown;

 private:
  const Raster& raster_;
};

// A follower's own devices.
struct FollowerSide {
  Raster raster;
  KeptFrames display{raster};
  SilentSpeaker speaker;
  RunEvents events;
  FollowDevices devices() { return {raster, display, speaker, events}; }
};

TEST(FollowRun, TheSessionHasEveryKindOfRunAndObject) {
  const Session& s = recordedSession();
  ASSERT_EQ(s.runs.size(), 4u);
  const RunKind kinds[] = {RunKind::Training, RunKind::SingleTest, RunKind::SingleTest,
                           RunKind::ContinuousTest};
  for (size_t i = 0; i < s.runs.size(); ++i) {
    EXPECT_EQ(s.runs[i].start.kind, kinds[i]);
    EXPECT_EQ(s.runs[i].start.run, static_cast<int32_t>(i) + 1);
    EXPECT_EQ(s.runs[i].fingerprints.size(), static_cast<size_t>(s.runs[i].endTick));
    EXPECT_LT(s.runs[i].text.size(), 2000u) << s.runs[i].text;
  }
  EXPECT_EQ(s.runs[3].how, RunEnding::Time);
  EXPECT_EQ(s.runs[3].endTick, 2000);
  EXPECT_EQ(s.runs[3].start.minutes, 1);
  int bright = 0, sporadic = 0, slow = 0, beeps = 0;
  for (int32_t run = 1; run <= 4; ++run) {
    bright += s.events.count(run, "create", "bright");
    sporadic += s.events.count(run, "create", "sporadic");
    slow += s.events.count(run, "create", "slow");
    beeps += s.events.count(run, "beep_on");
  }
  EXPECT_GT(bright, 0);
  EXPECT_GT(sporadic, 0);
  EXPECT_GT(slow, 0);
  EXPECT_FALSE(s.events.flashTicks.empty());
  EXPECT_EQ(beeps, 1);
}

// Every tick computed and compared; the chosen ones presented and compared
// whole; the end as the program's server tells it, and the trace the same.
TEST(FollowRun, DrawsEveryRunAsTheProgramDidFromItsTextAlone) {
  const Session& s = recordedSession();
  for (const RecordedRun& r : s.runs) {
    SCOPED_TRACE("run " + std::to_string(r.start.run));
    FollowerSide side;
    const std::optional<RunStart> start = parseRunStart(r.text);
    ASSERT_TRUE(start.has_value());
    FollowRun follower(*start, side.devices());
    int compared = 0;
    for (int32_t t = 1; t < r.endTick; ++t) {
      const bool whole = r.frames.count(t) > 0;
      ASSERT_EQ(follower.advance(t, whole), t);
      ASSERT_EQ(fingerprint(side.raster), r.fingerprints[static_cast<size_t>(t - 1)]) << t;
      if (whole) {
        ASSERT_EQ(side.display.shown, r.frames.at(t)) << t;
        ++compared;
      }
    }
    EXPECT_GE(compared, 19);
    EXPECT_EQ(side.display.presents, compared);
    EXPECT_FALSE(follower.ended());
    // A continuous test ends by its time on its own, and shows its last
    // tick even when computed unseen; the others end when told.
    if (r.how == RunEnding::Time) {
      EXPECT_EQ(follower.advance(r.endTick + 100, false), r.endTick);
      EXPECT_TRUE(follower.ended());
      EXPECT_EQ(side.display.shown, r.last);
    }
    EXPECT_EQ(follower.end(r.endTick, r.how), r.endTick);
    EXPECT_TRUE(follower.ended());
    EXPECT_EQ(side.display.shown, r.last);
    EXPECT_EQ(side.display.presents, compared + 1);
    EXPECT_EQ(follower.advance(r.endTick + 5, true), r.endTick);
    const std::vector<Event> mine = side.events.byRun.at(r.start.run);
    const std::vector<Event> theirs = s.events.during(r.start.run);
    EXPECT_TRUE(mine == theirs) << firstDifference(mine, theirs);
  }
}

// A follower that joins half way computes unseen up to the tick, then shows it.
TEST(FollowRun, JoinsInTheMiddleOfARun) {
  const Session& s = recordedSession();
  for (const RecordedRun& r : s.runs) {
    SCOPED_TRACE("run " + std::to_string(r.start.run));
    FollowerSide side;
    FollowRun follower(r.start, side.devices());
    auto later = r.frames.upper_bound(r.endTick / 2);
    ASSERT_NE(later, r.frames.end());
    EXPECT_EQ(follower.advance(later->first, true), later->first);
    EXPECT_EQ(side.display.presents, 1);
    EXPECT_EQ(side.display.shown, later->second);
    // Asked again for a tick it has shown, it shows the same.
    EXPECT_EQ(follower.advance(later->first - 3, true), later->first);
    EXPECT_EQ(side.display.presents, 2);
    EXPECT_EQ(side.display.shown, later->second);
  }
}

// The end arrives late: the follower has gone past the end tick, and draws
// the run again to end it exactly there.
TEST(FollowRun, AnEndThatComesLateIsReplayed) {
  const Session& s = recordedSession();
  for (const RecordedRun& r : s.runs) {
    if (r.how == RunEnding::Time) continue;  // it cannot go past that one
    SCOPED_TRACE("run " + std::to_string(r.start.run));
    FollowerSide side;
    FollowRun follower(r.start, side.devices());
    EXPECT_EQ(follower.advance(r.endTick + 40, true), r.endTick + 40);
    EXPECT_NE(side.display.shown, r.last);
    EXPECT_EQ(follower.end(r.endTick, r.how), r.endTick);
    EXPECT_EQ(side.display.shown, r.last);
    EXPECT_EQ(side.display.presents, 2);
    EXPECT_TRUE(follower.ended());
    // The sky is cleared after the run, as the program clears it.
    EXPECT_EQ(side.raster.getPixel(320, 240) + side.raster.getPixel(5, 5), 0);
  }
  // Told about the end of a run at the very tick computed, it still ends
  // there rather than a tick later.
  const RecordedRun& r = s.runs[0];
  FollowerSide side;
  FollowRun follower(r.start, side.devices());
  follower.advance(r.endTick, false);
  EXPECT_EQ(follower.end(r.endTick, r.how), r.endTick);
  EXPECT_EQ(side.display.shown, r.last);
}

// The continuous test: ended early on Escape at a tick of its own, and its
// beep heard at the mark, also by a follower that went past it unseen.
TEST(FollowRun, AContinuousTestEndsOnEscapeAndBeepsAtItsMark) {
  const Session& s = recordedSession();
  const RecordedRun& r = s.runs.back();
  ASSERT_EQ(r.start.kind, RunKind::ContinuousTest);
  {
    FollowerSide side;
    FollowRun follower(r.start, side.devices());
    follower.advance(1200, false);
    EXPECT_EQ(follower.end(900, RunEnding::Escape), 900);
    EXPECT_EQ(side.display.shown, r.frames.at(900));
    const std::vector<Event>& events = side.events.byRun.at(r.start.run);
    const auto end = std::find_if(events.begin(), events.end(),
                                  [](const Event& e) { return e.name == "run_end"; });
    ASSERT_NE(end, events.end());
    EXPECT_EQ(end->tick, 900);
    EXPECT_TRUE(end->fields.at(0).value == TraceField("how", "escape").value);
  }
  const auto beep =
      std::find_if(s.events.byRun.at(r.start.run).begin(), s.events.byRun.at(r.start.run).end(),
                   [](const Event& e) { return e.name == "beep_on"; });
  ASSERT_NE(beep, s.events.byRun.at(r.start.run).end());
  FollowerSide side;
  FollowRun follower(r.start, side.devices());
  follower.advance(beep->tick - 1, false);
  EXPECT_EQ(side.speaker.frequency, 0);
  follower.advance(beep->tick, false);
  EXPECT_EQ(side.speaker.frequency, 1000);
  follower.advance(beep->tick + 20, false);
  EXPECT_EQ(side.speaker.frequency, 0);
  FollowerSide late;
  FollowRun past(r.start, late.devices());
  past.advance(beep->tick + 20, false);
  EXPECT_EQ(late.speaker.frequency, 0);
}

}  // namespace
}  // namespace zerath
