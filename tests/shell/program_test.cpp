// The whole program on the test platform: the endings, their statuses, and
// the results saved on every way out.
#include "shell/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/frame_engine.h"
#include "support/test_platform.h"

namespace zerath {
namespace {

namespace fs = std::filesystem;
using test_support::TestPlatform;

constexpr int64_t kSecond = 1000000;
const char* kFilePrompt = "Filename for storing/appending the test data: ";

ScriptedKey key(int code, int64_t hold = 0) { return {code, hold}; }

// The welcome key, the key that dismisses the instructions (waiting when the
// calibration ends) and the menu key, held back so that it is not dropped.
std::deque<ScriptedKey> toMenu(int menuKey) {
  return {key(' '), key(' ', kSecond), key(menuKey, kSecond)};
}

// From the welcome screen through one single test, estimated as 10, to the
// menu again.
std::deque<ScriptedKey> oneSingleTest() {
  std::deque<ScriptedKey> keys = toMenu('2');
  for (ScriptedKey k :
       {key(' '), key(' ', 5 * kSecond), key('1'), key('0'), key(kKeyEnter), key(kKeyEscape)})
    keys.push_back(k);
  return keys;
}

// A keyboard whose n-th blocking read meets the engine's internal error.
class FailingKeyboard : public ScriptedKeyboard {
 public:
  FailingKeyboard(Clock& clock, std::deque<ScriptedKey> keys, int failAt)
      : ScriptedKeyboard(clock, std::move(keys)), failAt_(failAt) {}
  int readKey() override {
    if (++reads_ == failAt_) throw InternalError{};
    return ScriptedKeyboard::readKey();
  }

 private:
  int failAt_;
  int reads_ = 0;
};

struct Ending {
  int status;
  std::string how;
  std::string console;
};

Ending endingOf(TestPlatform& tp, Keyboard& keyboard, std::vector<std::string> args = {}) {
  Platform platform{tp.raster,   tp.display,           keyboard, tp.clock, tp.speaker, tp.console,
                    tp.observer, SessionStore::none(), tp.files};
  Ending e;
  e.status = runProgram(platform, args);
  const auto& end = tp.observer.events.back();
  EXPECT_EQ(end.name, "end");
  e.how = std::get<std::string>(end.fields.at(0).value);
  e.console = tp.console.output;
  EXPECT_FALSE(tp.display.isOpen());
  return e;
}

Ending endingOf(TestPlatform& tp, std::vector<std::string> args = {}) {
  return endingOf(tp, tp.keyboard, std::move(args));
}

TEST(ProgramEndings, StatusesWithoutResults) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::deque<ScriptedKey> keys;
    bool noGraphics;
    int status;
    const char* how;
  };
  const Case cases[] = {
      {"-help", {"-help"}, {}, false, 0, "usage"},
      {"bad command line", {"-s", "4"}, {}, false, 2, "usage"},
      {"no graphics", {}, {}, true, 1, "no_graphics"},
      {"menu key 0", {}, toMenu('0'), false, 0, "quit"},
      {"quit request at the menu", {}, toMenu('x'), false, 0, "quit_request"},
  };
  for (const Case& c : cases) {
    TestPlatform tp(c.keys);
    if (c.noGraphics) tp.display.failOpening("no video device");
    const Ending e = endingOf(tp, c.args);
    EXPECT_EQ(e.status, c.status) << c.name;
    EXPECT_EQ(e.how, c.how) << c.name;
    // Nothing recorded: no file name is asked for.
    EXPECT_EQ(e.console.find(kFilePrompt), std::string::npos) << c.name;
    if (c.noGraphics) {
      EXPECT_EQ(e.console.rfind("Cannot initialize correct graphics mode! Sorry...\n", 0), 0u);
    }
  }
}

struct ResultsFile : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zerath-program-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string rows() const {
    std::ifstream in(dir / "results.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string out;
    std::istringstream lines(s.str());
    for (std::string line; std::getline(lines, line);)
      if (line.find('|') != std::string::npos && line.find("simulated") == std::string::npos)
        out += line + "\n";
    return out;
  }
  fs::path dir;
};

TEST_F(ResultsFile, EveryWayOutSavesTheCompleteResults) {
  struct Case {
    const char* name;
    int menuKey;  // after the test; 'x' leaves the script used up at the menu
    int failAt;   // the blocking read that meets an internal error (0: none)
    int status;
    const char* how;
  };
  // Blocking reads: welcome 1, instructions 2, menu 3, start screen 4,
  // estimate 5..7, continue 8, the menu again 9.
  const Case cases[] = {
      {"menu key 0", '0', 0, 0, "quit"},
      {"quit request", 'x', 0, 0, "quit_request"},
      {"internal error", '0', 9, 1, "internal_error"},
  };
  for (const Case& c : cases) {
    fs::remove(dir / "results.txt");
    std::deque<ScriptedKey> keys = oneSingleTest();
    if (c.menuKey != 'x') keys.push_back(key(c.menuKey));
    TestPlatform tp;
    FailingKeyboard keyboard(tp.clock, keys, c.failAt);
    tp.console.input = {(dir / "results.txt").string()};
    const Ending e = endingOf(tp, keyboard);
    EXPECT_EQ(e.status, c.status) << c.name;
    EXPECT_EQ(e.how, c.how) << c.name;
    EXPECT_EQ(tp.observer.count("results_written"), 1) << c.name;
    const std::string rows = this->rows();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1) << c.name << "\n" << rows;
    EXPECT_NE(rows.find("|   10.0    |"), std::string::npos) << c.name << "\n" << rows;
    // The internal error is told first, then the file name is asked for.
    const size_t told = e.console.find("An internal error occured! Sorry ...\n");
    if (c.failAt) {
      EXPECT_LT(told, e.console.find(kFilePrompt)) << c.name;
    } else {
      EXPECT_EQ(told, std::string::npos) << c.name;
    }
  }
}

// A store with the journals of two earlier sessions, one that can be stored
// and one that cannot; it notes whether the window was open when asked.
class EarlierSessionsStore : public SessionStore {
 public:
  explicit EarlierSessionsStore(const Display& display) : display_(display) {}
  std::vector<EarlierSession> storeEarlierSessions() override {
    ++asked;
    windowOpen = display_.isOpen();
    return {{"/data/zerath/results.txt", true, ""},
            {"/data/zerath/results.txt", false, "Permission denied"}};
  }
  int asked = 0;
  bool windowOpen = true;

 private:
  const Display& display_;
};

TEST(ProgramStart, SaysWhereTheResultsOfEarlierSessionsWentBeforeTheWelcomeScreen) {
  TestPlatform tp;
  EarlierSessionsStore store(tp.display);
  Platform platform{tp.raster,  tp.display, tp.keyboard, tp.clock,
                    tp.speaker, tp.console, tp.observer, store};
  EXPECT_EQ(runProgram(platform, {}), 0);  // no keys: quits at the welcome screen
  EXPECT_EQ(store.asked, 1);
  EXPECT_FALSE(store.windowOpen);
  EXPECT_EQ(tp.console.output,
            "The results of an earlier session that did not end normally were appended to "
            "/data/zerath/results.txt.\n"
            "The results of an earlier session that did not end normally cannot be stored in "
            "/data/zerath/results.txt (Permission denied); they are kept for the next start.\n");

  // A command line that only shows the usage text looks for nothing.
  TestPlatform usage;
  EarlierSessionsStore untouched(usage.display);
  Platform usagePlatform{usage.raster,  usage.display, usage.keyboard, usage.clock,
                         usage.speaker, usage.console, usage.observer, untouched};
  EXPECT_EQ(runProgram(usagePlatform, {"-help"}), 0);
  EXPECT_EQ(untouched.asked, 0);
}

}  // namespace
}  // namespace zerath
