// The class host on the headless backend: the trainer's keys from the test,
// the participants as scripted phones over real HTTP.
#include "class/host/class_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "activities/results_log.h"
#include "class/host/session_folder.h"
#include "display/text.h"
#include "engine/world.h"
#include "gated_keyboard.h"
#include "meteors/radiant.h"
#include "phone.h"
#include "platform/headless/virtual_clock.h"
#include "stats/stats_cli.h"
#include "support/quiet_devices.h"

namespace zerath::classroom {
namespace {

namespace fs = std::filesystem;
using test_support::GatedKeyboard;
using test_support::Phone;
using zerath::test_support::kEveningMicros;
using zerath::test_support::kTestDate;
using zerath::test_support::QuietDevices;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path freshFolder(const std::string& name) {
  fs::path folder =
      fs::temp_directory_path() / ("zerath-class-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  return folder;
}

// Counts the runs that ended, for the test's thread.
class RunCounter : public Observer {
 public:
  std::atomic<int> ended{0};
  void event(const char* name, int32_t, int32_t, std::initializer_list<TraceField>) override {
    if (std::string_view(name) == "run_end") ++ended;
  }
  // Waits until `n` runs have ended (a minute at most).
  bool waitFor(int n) {
    for (int i = 0; i < 60000 && ended < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ended >= n;
  }
};

// Whether row y of the picture shows the text at x 20, in the program's font.
bool showsText(const Raster& raster, int y, const std::string& text) {
  Raster expected;
  expected.setColor(15);
  drawText(expected, 20, static_cast<int16_t>(y), text);
  for (int row = y; row < y + 8; ++row)
    for (int x = 20; x < 20 + 8 * static_cast<int>(text.size()); ++x)
      if (raster.getPixel(x, row) != expected.getPixel(x, row)) return false;
  return true;
}

// The program of a class on memory devices, on a thread of its own.
struct Session {
  QuietDevices devices;
  GatedKeyboard keys;
  VirtualClock clock{kEveningMicros, kTestDate, 7};
  RunCounter observer;
  Platform platform = devices.platformWith(keys, clock, observer);
  ClassOptions options;
  std::promise<int> port;
  std::string roomCode;
  std::thread program;
  int status = -1;
  // The program holds at this mark of a continuous test while the phones answer.
  std::atomic<int> holdAtMark{0};
  // The continuous test's start screen told the room that the phones ask.
  std::atomic<bool> phonesAskShown{false};
  std::promise<void> stored;
  std::promise<void> fetched;
  std::atomic<bool> fetchedSet{false};
  SessionRecord record;

  explicit Session(const fs::path& folder) {
    options.port = 0;
    options.folder = folder.string();
    options.trainer = "Tom";
    options.programWords = {"-st", "40"};
  }
  int start() {
    SessionHooks hooks;
    hooks.ready = [this](int p, ClassHost& host) {
      host.setAfterPump([this, &host] {
        if (!phonesAskShown &&
            showsText(devices.raster, 65, "from 00:30:00! Your phone asks for the"))
          phonesAskShown = true;
        const Room& room = host.room();
        while (holdAtMark != 0 && room.phase() == Phase::Mark && room.marks() == holdAtMark) {
          host.pump();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
      host.setAfterStore([this, &host] {
        record = host.room().record();
        stored.set_value();
        fetched.get_future().wait();
      });
      roomCode = host.roomCode();
      port.set_value(p);
    };
    program = std::thread([this, hooks] { status = runClassSession(platform, options, hooks); });
    return port.get_future().get();
  }
  void letEnd() {
    if (!fetchedSet.exchange(true)) fetched.set_value();
  }
  void join() {
    keys.finish();
    letEnd();
    if (program.joinable()) program.join();
  }
  ~Session() { join(); }
};

// The block the program writes for these rows.
std::string expectedBlock(const SessionRecord& record,
                          const std::vector<std::pair<int, double>>& rows) {
  QuietDevices devices;
  GatedKeyboard keys;
  VirtualClock clock;
  Observer observer;
  Platform platform = devices.platformWith(keys, clock, observer);
  auto world = std::make_unique<World>(platform);
  parseOptionWords({"-st", "40"}, world->options);
  deriveRadiantGeometry(world->options, world->geometry);
  world->startTime = *record.start;
  world->startDate = Date{2026, 12, 22};  // the clock's date when the program started
  for (auto [entry, estimate] : rows) {
    TestResult r;
    r.simulated = record.truths.at(entry);
    r.estimated = estimate;
    r.relative_error = (estimate - r.simulated) / r.simulated;
    r.complete = true;
    world->results.push_back(r);
  }
  world->testCount = static_cast<int16_t>(rows.size());
  return formatResultsBlock(*world);
}

struct Figures {
  std::string name;
  int answers;
  double mean, rms;
};

Figures figures(const SessionRecord& record, const std::string& name,
                const std::vector<std::pair<int, double>>& rows) {
  double sum = 0, squares = 0;
  for (auto [entry, estimate] : rows) {
    const double e = (estimate - record.truths.at(entry)) / record.truths.at(entry);
    sum += e;
    squares += e * e;
  }
  const double n = static_cast<double>(rows.size());
  return {name, static_cast<int>(rows.size()), 100 * sum / n, 100 * std::sqrt(squares / n)};
}

TEST(ClassSession, ARoomAnswersTwoTestsAndAContinuousOne) {
  const fs::path folder = freshFolder("session");
  Session s(folder);
  const int port = s.start();
  Phone ann(port, s.roomCode), bob(port, s.roomCode), cy(port, s.roomCode), dan(port, s.roomCode);
  ASSERT_EQ(ann.join("Ann"), 200);
  ASSERT_EQ(bob.join("Bob"), 200);
  EXPECT_EQ(Phone(port, s.roomCode).join("bob"), 409);
  EXPECT_EQ(Phone(port, s.roomCode).join("Tom"), 409);  // the trainer's name
  EXPECT_EQ(Phone(port, "QQQQQQ").join("Quinn"), 403);  // not this room's code

  // Welcome, instructions, menu 2, the start screen, and the run's end.
  s.keys.type("  2  ");
  ASSERT_NE(ann.waitFor("\"line\":\"Test 1: your estimate\""), "");
  EXPECT_EQ(ann.answer("25").first, 200);
  EXPECT_EQ(ann.answer("20").first, 200);  // changed before the close
  EXPECT_EQ(bob.answer("10").first, 200);
  ASSERT_EQ(cy.join("Cy"), 200);
  // A reload: a new page with the same cookie is the same participant.
  Phone annAgain(port);
  annAgain.token = ann.token;
  EXPECT_NE(annAgain.state().find("\"answer\":\"20\""), std::string::npos);
  // A stray key closes nothing; the trainer's own estimate, then Enter closes.
  // (Had the stray key closed the test, the trainer's 15 would not be test 1's.)
  s.keys.type("x15\r\r");
  const std::string closed = ann.waitFor("Test 1 closed: the rate was ");
  ASSERT_NE(closed, "");
  EXPECT_NE(closed.find("you said 20 ("), std::string::npos) << closed;
  auto late = cy.answer("30");
  EXPECT_EQ(late.first, 409);
  EXPECT_NE(late.second.find("Test 1 is closed: your answer was not taken."), std::string::npos);

  // Test 2, closed with Escape: back to the menu after its screen.
  s.keys.type("  ");
  ASSERT_NE(bob.waitFor("\"line\":\"Test 2: your estimate\""), "");
  EXPECT_EQ(ann.answer("30").first, 200);
  EXPECT_EQ(bob.answer("40,0").first, 200);
  ASSERT_EQ(dan.join("Dan"), 200);
  s.keys.type("\x1b");
  ASSERT_NE(bob.waitFor("Test 2 closed: "), "");
  s.keys.type(" ");

  // A continuous test of two minutes; Bob misses the second mark.
  s.holdAtMark = 1;
  s.keys.type("32\r ");
  ASSERT_NE(ann.waitFor("mark 00:30:00"), "");
  EXPECT_TRUE(s.phonesAskShown);
  EXPECT_EQ(ann.answer("11").first, 200);
  EXPECT_EQ(bob.answer("12").first, 200);
  EXPECT_EQ(cy.answer("13").first, 200);
  s.holdAtMark = 2;
  ASSERT_NE(ann.waitFor("mark 01:30:00"), "");
  EXPECT_EQ(ann.answer("21").first, 200);
  EXPECT_EQ(cy.answer("23").first, 200);
  s.holdAtMark = 0;
  // The trainer types both minutes' estimates after the run, as alone
  // (during the run the program reads keys and drops them).
  ASSERT_TRUE(s.observer.waitFor(3));
  s.keys.type("7\r8\r");
  const std::string marks = ann.waitFor("\"marks\"");
  EXPECT_NE(marks.find("01:30:00: the rate was "), std::string::npos) << marks;
  EXPECT_NE(marks.find("you said 21 ("), std::string::npos) << marks;
  const std::string told = bob.waitFor("\"message\"");
  EXPECT_NE(told.find("1 minute had no answer and was left out of your results."),
            std::string::npos)
      << told;
  EXPECT_EQ(ann.state().find("\"message\""), std::string::npos);

  // The plot of the marks until a key, the menu's quit, the standings until a key.
  s.keys.type(" 0 ");
  ASSERT_EQ(s.stored.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_NE(ann.state().find("you are placed "), std::string::npos) << ann.state();
  test_support::Response block = ann.get("/api/results");
  EXPECT_EQ(block.status, 200);
  EXPECT_EQ(dan.get("/api/results").status, 404);
  EXPECT_NE(ann.state().find("\"results\":true"), std::string::npos);
  EXPECT_EQ(bob.answer("5").first, 409);  // the session has ended
  s.join();
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(s.devices.console.output.find("Room code: " + s.roomCode), std::string::npos);

  const SessionRecord& r = s.record;
  ASSERT_EQ(r.truths.size(), 4u);
  const std::map<std::string, std::vector<std::pair<int, double>>> rows = {
      {"Ann", {{1, 20}, {2, 30}, {3, 11}, {4, 21}}},
      {"Bob", {{1, 10}, {2, 40}, {3, 12}}},
      {"Cy", {{3, 13}, {4, 23}}},
      {"Tom", {{1, 15}, {3, 7}, {4, 8}}},
  };
  for (const auto& [name, own] : rows)
    EXPECT_EQ(readFile(folder / (name + ".txt")), expectedBlock(r, own)) << name;
  EXPECT_EQ(block.body, readFile(folder / "Ann.txt"));
  EXPECT_FALSE(fs::exists(folder / "Dan.txt"));

  std::vector<Figures> people;
  for (const auto& [name, own] : rows) people.push_back(figures(r, name, own));
  std::sort(people.begin(), people.end(), [](auto& a, auto& b) { return a.rms < b.rms; });
  // Four tests and marks: everyone with two answers or more has a place.
  std::string summary =
      "Ranked by mean squared error: those who answered at least half of the 4 tests and marks "
      "(2 or more); the others after them.\r\n"
      "place | participant              | answers | mean error | mean squared error\r\n";
  int place = 0;
  for (const Figures& f : people) {
    char line[160];
    std::snprintf(line, sizeof line, "%5d | %-24s | %7d | %9.1f%% | %17.1f%%\r\n", ++place,
                  f.name.c_str(), f.answers, f.mean, f.rms);
    summary += line;
  }
  summary += "    - | Dan                      |       0 |          - |                  -\r\n";
  const std::string written = readFile(folder / "summary.txt");
  EXPECT_EQ(written.substr(0, summary.size()), summary);
  // Then each participant's statistics: zerath-stats's own words over their
  // file and the detailed records beside it.
  const std::string records = readFile(folder / "sessions.jsonl");
  EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 4) << records;
  // Every answer's run, single test or minute, was counted.
  EXPECT_EQ(records.find("\"shown\":{\"seconds\":0,"), std::string::npos) << records;
  EXPECT_NE(records.find("\"near_mark\":{\"seconds\":12,"), std::string::npos) << records;
  for (const auto& [name, own] : rows) {
    std::ostringstream out, err;
    ASSERT_EQ(stats::runStats({(folder / (name + ".txt")).string()}, out, err), 0) << err.str();
    std::string words = out.str().substr(out.str().find("all blocks:"));
    words = words.substr(0, words.find("\nRMS error, session by session"));
    std::string crlf;
    for (char c : words) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string heading =
        "\r\n" + name + " (" + name + ".txt), as zerath-stats reads it:\r\n";
    EXPECT_NE(written.find(heading + crlf), std::string::npos) << name << "\n" << written;
  }
  fs::remove_all(folder);
}

TEST(ClassSession, TheRoomScreenTakesOneOutAndHandsANameOnAndATestReopens) {
  const fs::path folder = freshFolder("room-screen");
  Session s(folder);
  const int port = s.start();
  Phone ann(port, s.roomCode), bob(port, s.roomCode), annsNewPhone(port, s.roomCode),
      later(port, s.roomCode);
  ASSERT_EQ(ann.join("Ann"), 200);
  ASSERT_EQ(bob.join("Bob"), 200);
  // Welcome, instructions; at the menu R, Down to Bob, X and Y take him out.
  const std::string down = std::string(1, '\0') + "\x50", up = std::string(1, '\0') + "\x48";
  s.keys.type("  r" + down + "xy");
  const std::string told = bob.waitFor("taken you out of the room");
  ASSERT_NE(told, "");
  EXPECT_NE(told.find("\"joined\":false"), std::string::npos);
  EXPECT_EQ(bob.answer("3").first, 401);
  EXPECT_EQ(later.join("bob"), 200);  // the name is free again
  // Up to Ann, H and Y: her name waits for her new phone.
  s.keys.type(up + "hy");
  ASSERT_NE(ann.waitFor("handed to another device"), "");
  ASSERT_EQ(annsNewPhone.join("ann"), 200);
  // The room's state for the new device is published on the program's thread.
  EXPECT_NE(annsNewPhone.waitFor("\"name\":\"Ann\""), "");
  // Back at the menu: a single test, then quit and the standings.
  s.keys.type(
      "\x1b"
      "2  ");
  ASSERT_NE(annsNewPhone.waitFor("Test 1: your estimate"), "");
  EXPECT_EQ(annsNewPhone.answer("9").first, 200);
  EXPECT_EQ(ann.answer("9").first, 401);
  // Enter closes; R on the closed screen opens the answers again, the phones told.
  s.keys.type("\r");
  ASSERT_NE(annsNewPhone.waitFor("Test 1 closed: "), "");
  EXPECT_EQ(annsNewPhone.answer("10").first, 409);
  s.keys.type("r");
  const std::string reopened = annsNewPhone.waitFor("opened the answers of test 1 again");
  EXPECT_NE(reopened.find("Test 1: your estimate"), std::string::npos) << reopened;
  EXPECT_EQ(annsNewPhone.answer("10").first, 200);
  s.keys.type("\r\x1b 0 ");
  ASSERT_EQ(s.stored.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_NE(annsNewPhone.state().find("you are placed 1 of 1"), std::string::npos)
      << annsNewPhone.state();
  s.join();
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(readFile(folder / "Ann.txt").find("|   10.0    |"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "Bob.txt"));
  const std::string journal = readFile(folder / "journal.txt");
  EXPECT_NE(journal.find("remove 2\n"), std::string::npos) << journal;
  fs::remove_all(folder);
}

TEST(ClassSession, AKilledSessionLosesNoAcknowledgedAnswer) {
  const fs::path folder = freshFolder("killed");
  int keyPipe[2], portPipe[2];
  ASSERT_EQ(::pipe(keyPipe), 0);
  ASSERT_EQ(::pipe(portPipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(keyPipe[1]);
    ::fcntl(keyPipe[0], F_SETFL, O_NONBLOCK);
    QuietDevices devices;
    GatedKeyboard keys(keyPipe[0]);
    VirtualClock clock{int64_t{10} * 3600 * 1000000, kTestDate, 3};
    Observer observer;
    Platform platform = devices.platformWith(keys, clock, observer);
    ClassOptions options;
    options.port = 0;
    options.folder = folder.string();
    SessionHooks hooks;
    hooks.ready = [&](int port, ClassHost& host) {
      (void)!::write(portPipe[1], &port, sizeof port);
      (void)!::write(portPipe[1], host.roomCode().data(), host.roomCode().size());
    };
    runClassSession(platform, options, hooks);
    ::_exit(0);
  }
  ::close(keyPipe[0]);
  int port = 0;
  ASSERT_EQ(::read(portPipe[0], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  char code[6];
  ASSERT_EQ(::read(portPipe[0], code, sizeof code), static_cast<ssize_t>(sizeof code));
  const std::string room(code, sizeof code);
  Phone ann(port, room), bob(port, room), named(port, room);
  ASSERT_EQ(ann.join("Ann"), 200);
  ASSERT_EQ(bob.join("Bob"), 200);
  ASSERT_EQ(named.join("journal"), 200);  // the session's own file's name
  ASSERT_EQ(::write(keyPipe[1], "  2  ", 5), 5);
  ASSERT_NE(ann.waitFor("Test 1: your estimate"), "");
  ASSERT_EQ(ann.answer("12.5").first, 200);
  ASSERT_EQ(bob.answer("3").first, 200);
  ASSERT_EQ(named.answer("4").first, 200);
  ::kill(child, SIGKILL);
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  ASSERT_TRUE(WIFSIGNALED(wstatus));
  EXPECT_FALSE(fs::exists(folder / "summary.txt"));

  std::string out;
  ASSERT_EQ(rebuildFolder(folder.string(), out), 0) << out;
  const std::string annBlock = readFile(folder / "Ann.txt");
  const std::string bobBlock = readFile(folder / "Bob.txt");
  EXPECT_NE(annBlock.find("|   12.5    |"), std::string::npos) << annBlock;
  EXPECT_NE(bobBlock.find("|    3.0    |"), std::string::npos) << bobBlock;
  EXPECT_NE(readFile(folder / "journal-2.txt").find("|    4.0    |"), std::string::npos);
  EXPECT_NE(readFile(folder / "summary.txt").find("Ann "), std::string::npos);
  EXPECT_NE(out.find("3 results files"), std::string::npos) << out;
  // The journal is the session's alone, and still reads whole.
  int unreadable = -1;
  replayJournal(readFile(folder / "journal.txt"), unreadable);
  EXPECT_EQ(unreadable, 0);
  ::close(keyPipe[1]);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zerath::classroom
