#include "activities/results_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "dialogue_fixture.h"

namespace zerath {
namespace {

namespace fs = std::filesystem;
using test_support::DialogueWorld;

std::string lines(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* p : parts) out += std::string(p) + "\r\n";
  return out;
}

void addResult(World& world, double simulated, double estimated, bool complete = true) {
  world.results.push_back({simulated, estimated, (estimated - simulated) / simulated, complete});
  world.testCount = static_cast<int16_t>(world.results.size());
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ExampleWorld : DialogueWorld {
  ExampleWorld() {
    world.startTime = {9, 4, 7, 55};
    addResult(world, 12.345, 10);
    addResult(world, 3.21, 4);
    addResult(world, 41.87, 35);
  }
};

TEST(ResultsBlock, ReproducesTheExampleByteForByte) {
  ExampleWorld w;
  EXPECT_EQ(formatResultsBlock(w.world, Date{2026, 3, 9}),
            lines({"date      : 2026/3/9  9:4:7",
                   "parameters: -s 1 -r 2.0 -v 50 -rp -50 50 -pt 3 -st 300",
                   "----------+-----------+-----------", "simulated | estimated | rel. error",
                   "----------+-----------+-----------", "   12.3   |   10.0    |   -19.0%",
                   "    3.2   |    4.0    |    24.6%", "   41.9   |   35.0    |   -16.4%",
                   "----------+-----------+-----------", "mean error        :  -3.6%",
                   "mean squared error:  20.3%", ""}));
}

std::string lineOf(const std::string& block, int n) {
  std::istringstream in(block);
  std::string line;
  for (int i = 0; i <= n; ++i) std::getline(in, line);
  return line;
}

TEST(ResultsBlock, ParameterLineVariants) {
  struct Case {
    double radx, rady;  // option units
    bool beep, clock;
    int16_t speed;
    const char* line;
  };
  const Case cases[] = {
      {100, 100, false, true, 1, "parameters: -s 1 -r 2.0 -v 50 -rp 100100 -pt 3 -st 300\r"},
      {-100, -100, true, true, 2,
       "parameters: -s 2 -r 2.0 -v 50 -rp -100-100 -pt 3 -st 300 -b\r"},
      {0, 5, true, false, 3, "parameters: -s 3 -r 2.0 -v 50 -rp   0  5 -pt 3 -st 300 -b -nc\r"},
  };
  for (const auto& c : cases) {
    DialogueWorld w;
    w.world.options.radx = 10 * c.radx + 320;
    w.world.options.rady = 10 * c.rady + 240;
    w.world.options.beep = c.beep;
    w.world.options.show_clock = c.clock;
    w.world.options.speed = c.speed;
    addResult(w.world, 1, 1);
    EXPECT_EQ(lineOf(formatResultsBlock(w.world, {}), 1), c.line);
  }
}

TEST(ResultsBlock, WideRowsPushTheLineOn) {
  DialogueWorld w;
  addResult(w.world, 12.5, 0);
  addResult(w.world, 150.25, 999.9);
  const std::string block = formatResultsBlock(w.world, {});
  EXPECT_EQ(lineOf(block, 5), "   12.5   |    0.0    |   -100.0%\r");
  EXPECT_EQ(lineOf(block, 6), "   150.2   |   999.9    |   565.5%\r");
}

TEST(ResultsBlock, OneEntryAndOnlyCompleteEntries) {
  DialogueWorld w;
  addResult(w.world, 10, 12.5);
  addResult(w.world, 20, 0, false);  // a test whose estimate never came
  EXPECT_EQ(completeResultCount(w.world), 1);
  const std::string block = formatResultsBlock(w.world, {});
  EXPECT_EQ(lineOf(block, 6), "----------+-----------+-----------\r");
  EXPECT_EQ(lineOf(block, 7), "mean error        :  25.0%\r");
  EXPECT_EQ(lineOf(block, 8), "mean squared error:  25.0%\r");
}

// A scratch folder, removed afterwards.
struct LogFiles : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zerath-log-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  fs::path dir;
};

const char* kPrompt = "Filename for storing/appending the test data: ";

TEST_F(LogFiles, AppendsToAnExistingFile) {
  const fs::path file = dir / "results.txt";
  std::ofstream(file, std::ios::binary) << "earlier text\r\n";
  ExampleWorld w;
  w.tp.console.input = {file.string()};
  EXPECT_EQ(writeResultsLog(w.world), 0);
  EXPECT_EQ(readFile(file),
            "earlier text\r\n" + formatResultsBlock(w.world, w.tp.clock.today()));
  // The console says where the block went.
  EXPECT_EQ(w.tp.console.output,
            std::string(kPrompt) + "The results were appended to " + file.string() + ".\n");
  const auto& e = w.tp.observer.events.back();
  EXPECT_EQ(e.name, "results_written");
  EXPECT_EQ(std::get<std::string>(e.fields.at(0).value), file.string());
  EXPECT_EQ(std::get<int64_t>(e.fields.at(1).value), 3);
}

TEST_F(LogFiles, UnwritablePlacesAreAskedAgainAndNothingIsLost) {
  fs::path readOnly;
  if (::geteuid() == 0) {
    readOnly = "/sys/zerath-results.txt";  // refused even to root
  } else {
    fs::create_directories(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    readOnly = dir / "locked" / "results.txt";
  }
  const std::string missing = (dir / "no-such-folder" / "results.txt").string();
  const fs::path good = dir / "results.txt";
  ExampleWorld w;
  w.tp.console.input = {missing, readOnly.string(), "/dev/full", good.string()};
  EXPECT_EQ(writeResultsLog(w.world), 0);
  EXPECT_EQ(readFile(good), formatResultsBlock(w.world, w.tp.clock.today()));
  EXPECT_FALSE(fs::exists(readOnly));

  // Four prompts, and one line of reason for each refused name.
  const std::string& out = w.tp.console.output;
  EXPECT_EQ(out.find(kPrompt), 0u);
  std::vector<std::string> said;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) said.push_back(line);
  ASSERT_EQ(said.size(), 4u) << out;
  EXPECT_NE(said[0].find(missing), std::string::npos);
  EXPECT_NE(said[0].find("No such file or directory"), std::string::npos);
  EXPECT_NE(said[1].find(readOnly.string()), std::string::npos);
  EXPECT_NE(said[2].find("No space left on device"), std::string::npos);
  EXPECT_EQ(said[3], kPrompt + ("The results were appended to " + good.string() + "."));
}

// Standard output (or error) pointed at a file for the length of a call.
class CapturedStdout {
 public:
  explicit CapturedStdout(const fs::path& to, int which = STDOUT_FILENO) : which_(which) {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_ = ::dup(which_);
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, which_);
    ::close(fd);
  }
  ~CapturedStdout() {
    ::dup2(saved_, which_);
    ::close(saved_);
  }

 private:
  int which_;
  int saved_;
};

TEST_F(LogFiles, EmptyNameOrEndOfInputWritesToStandardOutput) {
  for (bool endOfInput : {false, true}) {
    ExampleWorld w;
    if (!endOfInput) w.tp.console.input = {""};
    const fs::path out = dir / "stdout.txt";
    int status;
    {
      CapturedStdout capture(out);
      status = writeResultsLog(w.world);
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(out), formatResultsBlock(w.world, w.tp.clock.today()));
    EXPECT_EQ(std::get<std::string>(w.tp.observer.events.back().fields.at(0).value), "");
  }
}

TEST_F(LogFiles, NonZeroOnlyWhenTheBlockCannotGoAnywhere) {
  ExampleWorld w;
  w.tp.console.input = {"", "/dev/full"};  // then the end of input
  int status;
  {
    CapturedStdout out("/dev/full");
    CapturedStdout err("/dev/full", STDERR_FILENO);
    status = writeResultsLog(w.world);
  }
  EXPECT_NE(status, 0);
  EXPECT_EQ(w.tp.observer.count("results_written"), 0);
}

// With standard output gone at the end of input, standard error takes the block.
TEST_F(LogFiles, StandardErrorIsTheLastResort) {
  ExampleWorld w;
  const fs::path err = dir / "stderr.txt";
  int status;
  {
    CapturedStdout out("/dev/full");
    CapturedStdout capture(err, STDERR_FILENO);
    status = writeResultsLog(w.world);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(err), formatResultsBlock(w.world, w.tp.clock.today()));
}

// A user who answers the file prompt after midnight: the date is read when
// the block is written, the time is still the start time.
class LateAnswerConsole : public StringConsole {
 public:
  explicit LateAnswerConsole(VirtualClock& clock) : clock_(clock) {}
  std::optional<std::string> readLine() override {
    clock_.advanceBy(int64_t{4} * 3600 * 1000000);  // 21:00 -> 01:00
    return StringConsole::readLine();
  }

 private:
  VirtualClock& clock_;
};

TEST_F(LogFiles, DateIsTheDateOfWriting) {
  ExampleWorld w;
  LateAnswerConsole console(w.tp.clock);
  Platform platform{w.tp.raster, w.tp.display, w.tp.keyboard, w.tp.clock,
                    w.tp.speaker, console,     w.tp.observer};
  World world(platform);
  world.startTime = w.world.startTime;
  world.results = w.world.results;
  world.testCount = w.world.testCount;
  const fs::path file = dir / "results.txt";
  console.input = {file.string()};
  ASSERT_EQ(w.tp.clock.today().day, 22);
  EXPECT_EQ(writeResultsLog(world), 0);
  EXPECT_EQ(lineOf(readFile(file), 0), "date      : 2026/12/23  9:4:7\r");
}

TEST(ResultsLog, NothingAskedWithoutCompleteResults) {
  DialogueWorld w;
  addResult(w.world, 5, 0, false);
  EXPECT_EQ(writeResultsLog(w.world), 0);
  EXPECT_EQ(w.tp.console.output, "");
}

}  // namespace
}  // namespace zerath
