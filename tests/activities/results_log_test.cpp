/*
 * Checks the text of the results block and the places writeResultsLog puts it. The formatting
 * tests fill a world and compare lines of formatResultsBlock; the storage tests queue file names
 * as console input, run writeResultsLog, and then inspect files, captured standard streams,
 * console text and observer events. Recording versions of the platform's files and session store
 * show which block was handed over and when the store was told to forget. Expected blocks are
 * mostly formatted from the same world after the write, so the exact layout rests on the
 * formatting tests.
 */
#include "activities/results_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "activities/dialogue.h"
#include "dialogue_fixture.h"

namespace zerath {
namespace {

namespace fs = std::filesystem;
using test_support::DialogueWorld;

// Ends each part with CR LF, so an empty last part produces the blank line that closes a block.
std::string lines(std::initializer_list<const char*> parts) {
  std::string out;
  for (const char* p : parts) out += std::string(p) + "\r\n";
  return out;
}

// The error is stored as a fraction of the simulated rate, which therefore must not be zero: 10
// against 12.345 gives -0.19. testCount follows the number of rows, incomplete ones included.
void addResult(World& world, double simulated, double estimated, bool complete = true) {
  world.results.push_back({simulated, estimated, (estimated - simulated) / simulated, complete});
  world.testCount = static_cast<int16_t>(world.results.size());
}

// Binary mode brings the CR LF pairs back unchanged. A file that cannot be opened reads as an
// empty string, so a missing file shows up as a failed comparison and not as an exception.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ExampleWorld : DialogueWorld {
  ExampleWorld() {
    // The date line prints these values without zero padding, as 9:4:7, and leaves out the fourth.
    world.startTime = {9, 4, 7, 55};
    world.startDate = {2026, 3, 9};
    addResult(world, 12.345, 10);
    addResult(world, 3.21, 4);
    addResult(world, 41.87, 35);
  }
};

TEST(ResultsBlock, ReproducesTheExampleByteForByte) {
  ExampleWorld w;
  // The errors are about -19.0%, 24.6% and -16.4%. They average to -3.6%, and the root of their
  // mean square is 20.3%. The empty string at the end stands for the closing blank line.
  EXPECT_EQ(formatResultsBlock(w.world),
            lines({"date      : 2026/3/9  9:4:7",
                   "parameters: -s 1 -r 2.0 -v 50 -rp -50 50 -pt 3 -st 300",
                   "----------+-----------+-----------", "simulated | estimated | rel. error",
                   "----------+-----------+-----------", "   12.3   |   10.0    |   -19.0%",
                   "    3.2   |    4.0    |    24.6%", "   41.9   |   35.0    |   -16.4%",
                   "----------+-----------+-----------", "mean error        :  -3.6%",
                   "mean squared error:  20.3%", ""}));
}

// Lines count from zero, so 1 is the parameter line and 5 the first result. getline removes just
// the \n, which is why the expected texts end in \r.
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
  // Each position is padded to three columns with no separator, so 100 and 100 run together as
  // 100100, while 0 and 5 become "  0  5". The -b flag appears when the beep is on, and -nc when
  // the clock is off.
  const Case cases[] = {
      {100, 100, false, true, 1, "parameters: -s 1 -r 2.0 -v 50 -rp 100100 -pt 3 -st 300\r"},
      {-100, -100, true, true, 2, "parameters: -s 2 -r 2.0 -v 50 -rp -100-100 -pt 3 -st 300 -b\r"},
      {0, 5, true, false, 3, "parameters: -s 3 -r 2.0 -v 50 -rp   0  5 -pt 3 -st 300 -b -nc\r"},
  };
  for (const auto& c : cases) {
    DialogueWorld w;
    // The world holds pixels, so the option units are converted first: 100 becomes 1320 across,
    // and -100 becomes -760 down.
    w.world.options.radx = 10 * c.radx + 320;
    w.world.options.rady = 10 * c.rady + 240;
    w.world.options.beep = c.beep;
    w.world.options.show_clock = c.clock;
    w.world.options.speed = c.speed;
    addResult(w.world, 1, 1);
    EXPECT_EQ(lineOf(formatResultsBlock(w.world), 1), c.line);
  }
}

TEST(ResultsBlock, WideRowsPushTheLineOn) {
  DialogueWorld w;
  addResult(w.world, 12.5, 0);
  // Numbers too wide for their column lengthen the line instead of being cut. 150.25 is exact in
  // binary and lies halfway between two tenths; it is printed as 150.2. The error is 849.65 /
  // 150.25, or 565.5%.
  addResult(w.world, 150.25, 999.9);
  const std::string block = formatResultsBlock(w.world);
  EXPECT_EQ(lineOf(block, 5), "   12.5   |    0.0    |   -100.0%\r");
  EXPECT_EQ(lineOf(block, 6), "   150.2   |   999.9    |   565.5%\r");
}

TEST(ResultsBlock, OneEntryAndOnlyCompleteEntries) {
  DialogueWorld w;
  addResult(w.world, 10, 12.5);
  addResult(w.world, 20, 0, false);  // a test whose estimate never came
  EXPECT_EQ(completeResultCount(w.world), 1);
  const std::string block = formatResultsBlock(w.world);
  // The rule follows the one complete row directly, so the incomplete test left no line. It stays
  // out of the figures too: its -100% would have pulled the mean from 25% to -37.5%.
  EXPECT_EQ(lineOf(block, 6), "----------+-----------+-----------\r");
  EXPECT_EQ(lineOf(block, 7), "mean error        :  25.0%\r");
  EXPECT_EQ(lineOf(block, 8), "mean squared error:  25.0%\r");
}

// A scratch folder, removed afterwards.
struct LogFiles : ::testing::Test {
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() /
          ("zerath-log-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The log is appended to, so a file left by an earlier run with the same process id would
    // spoil the comparisons of whole files.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  fs::path dir;
};

// The console double records what is printed but not what is typed, so the reply to a name follows
// this text on the same line of the recorded output.
const char* kPrompt = "Filename for storing/appending the test data: ";

TEST_F(LogFiles, AppendsToAnExistingFile) {
  const fs::path file = dir / "results.txt";
  // The temporary stream closes at the end of the statement, so the earlier text is on disk before
  // the log opens the file.
  std::ofstream(file, std::ios::binary) << "earlier text\r\n";
  ExampleWorld w;
  w.tp.console.input = {file.string()};
  EXPECT_EQ(writeResultsLog(w.world), 0);
  EXPECT_EQ(readFile(file), "earlier text\r\n" + formatResultsBlock(w.world));
  // The console says where the block went.
  EXPECT_EQ(w.tp.console.output,
            std::string(kPrompt) + "The results were appended to " + file.string() + ".\n");
  const auto& e = w.tp.observer.events.back();
  EXPECT_EQ(e.name, "results_written");
  EXPECT_EQ(std::get<std::string>(e.fields.at(0).value), file.string());
  // The event's second field is the number of results written, held as an int64_t.
  EXPECT_EQ(std::get<int64_t>(e.fields.at(1).value), 3);
}

TEST_F(LogFiles, UnwritablePlacesAreAskedAgainAndNothingIsLost) {
  fs::path readOnly;
  // Permission bits do not stop root, so a locked folder would accept the file there and another
  // place is needed.
  if (::geteuid() == 0) {
    readOnly = "/sys/zerath-results.txt";  // refused even to root
  } else {
    fs::create_directories(dir / "locked");
    // Read and execute without write lets the folder be entered but no file be created in it.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    readOnly = dir / "locked" / "results.txt";
  }
  const std::string missing = (dir / "no-such-folder" / "results.txt").string();
  const fs::path good = dir / "results.txt";
  ExampleWorld w;
  // The names fail at different stages: the first two cannot be opened, while /dev/full opens and
  // then refuses the data with "No space left on device". A log that checked just the opening
  // would lose the block there.
  w.tp.console.input = {missing, readOnly.string(), "/dev/full", good.string()};
  EXPECT_EQ(writeResultsLog(w.world), 0);
  EXPECT_EQ(readFile(good), formatResultsBlock(w.world));
  EXPECT_FALSE(fs::exists(readOnly));

  // Four prompts, and one line of reason for each refused name.
  const std::string& out = w.tp.console.output;
  EXPECT_EQ(out.find(kPrompt), 0u);
  // Each prompt shares a line with the reply to it, so four names make four lines.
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
  // Both stdio buffers are flushed before the switch, or text printed earlier could end up in the
  // captured file. The duplicate in saved_ keeps the real stream reachable for the destructor, and
  // O_TRUNC lets a test reuse one file name for several captures.
  explicit CapturedStdout(const fs::path& to, int which = STDOUT_FILENO) : which_(which) {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_ = ::dup(which_);
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, which_);
    ::close(fd);
  }
  // Puts the descriptor back without flushing stdio, so output still buffered at this point would
  // go to the real stream. The code under capture has to flush what it prints.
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
    // An empty name is a line that was read, whereas a console with nothing queued reports the end
    // of input. Both must lead to standard output.
    if (!endOfInput) w.tp.console.input = {""};
    const fs::path out = dir / "stdout.txt";
    int status;
    {
      // The inner scope restores standard output before the checks, so their failure messages do
      // not land in the captured file.
      CapturedStdout capture(out);
      status = writeResultsLog(w.world);
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(out), formatResultsBlock(w.world));
    EXPECT_EQ(std::get<std::string>(w.tp.observer.events.back().fields.at(0).value), "");
  }
}

TEST_F(LogFiles, NonZeroOnlyWhenTheBlockCannotGoAnywhere) {
  ExampleWorld w;
  // Each way out is closed: the empty name leads to a standard output that is full, the named file
  // is full, and at the end of input standard error is full as well.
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
  // Nothing is queued, so the console is at the end of input from the start. The file must equal
  // the block exactly, so no message may share standard error with it.
  ExampleWorld w;
  const fs::path err = dir / "stderr.txt";
  int status;
  {
    CapturedStdout out("/dev/full");
    CapturedStdout capture(err, STDERR_FILENO);
    status = writeResultsLog(w.world);
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFile(err), formatResultsBlock(w.world));
}

// Results files that live nowhere but here: every block goes through the
// platform's files, named or not.
class RecordingFiles : public ResultsFiles {
 public:
  std::vector<std::string> tried, shown;
  std::string appended;
  // Refuses just the name "full", with a reason that the console text must repeat. The block is
  // copied because a string_view does not own its characters; appended keeps the latest one, while
  // tried keeps the names in order.
  bool append(const std::string& name, std::string_view block, std::string& why) override {
    tried.push_back(name);
    if (name == "full") {
      why = "no room";
      return false;
    }
    appended = block;
    return true;
  }
  bool showOnStandardOutput(std::string_view block, std::string&) override {
    shown.emplace_back(block);
    return true;
  }
};

TEST(ResultsThroughThePlatform, TheBlockGoesWhereThePlatformsFilesPutIt) {
  ExampleWorld example;
  test_support::TestPlatform& tp = example.tp;
  RecordingFiles files;
  Platform platform{tp.raster,  tp.display,  tp.keyboard,          tp.clock, tp.speaker,
                    tp.console, tp.observer, SessionStore::none(), files};
  World world{platform};
  world.startTime = example.world.startTime;
  world.startDate = example.world.startDate;
  world.results = example.world.results;
  world.testCount = example.world.testCount;
  // "full" is refused and the question comes again; the empty name then shows the block and ends
  // it. "kept.txt" must stay unused, which is why tried holds a single name.
  tp.console.input = {"full", "", "kept.txt"};
  // The empty name shows the block and ends the question.
  EXPECT_EQ(writeResultsLog(world), 0);
  EXPECT_EQ(files.tried, std::vector<std::string>{"full"});
  ASSERT_EQ(files.shown.size(), 1u);
  EXPECT_EQ(files.shown[0], formatResultsBlock(world));
  EXPECT_NE(tp.console.output.find("Cannot write the results to full: no room"), std::string::npos);

  // Writing does not use up the results: the same world is written again, this time into a named
  // file.
  tp.console.input = {"kept.txt"};
  EXPECT_EQ(writeResultsLog(world), 0);
  EXPECT_EQ(files.appended, formatResultsBlock(world));
  EXPECT_EQ(files.tried.back(), "kept.txt");
}

// A store that names the files it is given and records what it is asked.
class RecordingStore : public SessionStore {
 public:
  std::vector<std::string> files;
  std::vector<std::string> kept;
  int forgotten = 0;
  // The order matters, since the first file that accepts the block is the one used.
  std::vector<std::string> unattendedFiles() override { return files; }
  bool keep(std::string_view block) override {
    kept.emplace_back(block);
    return true;
  }
  void forget() override { ++forgotten; }
};

// The example session on a platform with that store.
struct StoreWorld {
  // Runs after the members are built, and copies the example's results into the world whose
  // platform has the recording store. Tests must use this world; example.world belongs to another
  // platform.
  StoreWorld() {
    world.startTime = example.world.startTime;
    world.startDate = example.world.startDate;
    world.results = example.world.results;
    world.testCount = example.world.testCount;
  }
  // Members are built in the order declared, so example has to precede tp, which refers into it,
  // and the platform has to follow the store and precede the world that uses it.
  ExampleWorld example;
  test_support::TestPlatform& tp = example.tp;
  RecordingStore store;
  Platform platform{tp.raster,  tp.display,  tp.keyboard, tp.clock, tp.speaker,
                    tp.console, tp.observer, store,       tp.files};
  World world{platform};
};

TEST_F(LogFiles, NobodyToAskTakesTheFirstFileThatWritesAndShowsTheBlock) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string storedIn;  // "" for standard output alone
    std::vector<std::string> refused;
  };
  const std::string first = (dir / "default.txt").string(), second = (dir / "here.txt").string();
  // In the second case /dev/full refuses the block and the next file takes it. In the third no
  // file does, so the block reaches just standard output and the store must not be told to forget.
  const Case cases[] = {
      {"the default file", {first, second}, first, {}},
      {"the default file refused", {"/dev/full", second}, second, {"/dev/full"}},
      {"every file refused",
       {"/dev/full", (dir / "no" / "such.txt").string()},
       "",
       {"/dev/full", (dir / "no" / "such.txt").string()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writing appends, so a file left by the previous case would hold two blocks and fail the
    // comparison.
    fs::remove(first);
    fs::remove(second);
    StoreWorld w;
    w.store.files = c.files;
    const fs::path out = dir / "stdout.txt";
    int status;
    {
      CapturedStdout capture(out);
      // The second argument says that nobody can be asked: the store's files are tried and the
      // prompt must not appear.
      status = writeResultsLog(w.world, true);
    }
    EXPECT_EQ(status, 0);
    const std::string block = formatResultsBlock(w.world);
    EXPECT_EQ(readFile(out), block);  // shown as well, wherever it was stored
    if (!c.storedIn.empty()) {
      EXPECT_EQ(readFile(c.storedIn), block);
      EXPECT_NE(w.tp.console.output.find("The results were appended to " + c.storedIn + ".\n"),
                std::string::npos);
    }
    EXPECT_EQ(w.tp.console.output.find(kPrompt), std::string::npos) << w.tp.console.output;
    for (const std::string& f : c.refused)
      EXPECT_NE(w.tp.console.output.find("Cannot write the results to " + f + ": "),
                std::string::npos)
          << f;
    // Only a block in a file lets the journal go; one on standard output
    // alone stays journaled for the next start.
    EXPECT_EQ(w.store.forgotten, c.storedIn.empty() ? 0 : 1);
  }
}

// The end of input at the prompt is the same as nobody to ask; a name
// typed, or the empty name that asks for standard output (and the store's
// file), is the user's choice.
TEST_F(LogFiles, TheJournalGoesOnceTheBlockIsWhereTheUserOrTheStoreSaid) {
  const std::string named = (dir / "named.txt").string(), fallback = (dir / "default.txt").string();
  struct Case {
    const char* name;
    std::deque<std::string> input;
    std::string file;
  };
  const Case cases[] = {
      {"a name", {named}, named},
      // Shown, and kept in the store's file too.
      {"the empty name", {""}, fallback},
      {"the end of input", {}, fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreWorld w;
    w.store.files = {fallback};
    w.tp.console.input = c.input;
    // Two of the cases write to the fallback file, and the second would otherwise append to the
    // block of the first.
    fs::remove(fallback);
    int status;
    {
      CapturedStdout capture(dir / "stdout.txt");
      status = writeResultsLog(w.world);
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(w.store.forgotten, 1);
    if (!c.file.empty()) {
      EXPECT_EQ(readFile(c.file), formatResultsBlock(w.world));
    }
    // rfind finds the last occurrence, so position 0 proves that the prompt opens the output and
    // is not repeated.
    EXPECT_EQ(w.tp.console.output.rfind(kPrompt), 0u);  // asked once
  }
}

// Every accepted estimate, of a single or a continuous test, keeps the block
// as it would be written now.
TEST(ResultsLog, EveryAcceptedEstimateIsKept) {
  StoreWorld w;
  // The example already has three results, so these become tests 4 and 5, still without estimates.
  // recordEstimate counts tests from one: 4 fills in the row simulated at 20.
  w.world.results.push_back({20, 0, 0, false});
  w.world.results.push_back({30, 0, 0, false});
  w.world.testCount = 5;
  recordEstimate(w.world, 4, 18);
  // The block is kept at once, while test 5 is still incomplete, so an interrupted session would
  // lose no accepted estimate.
  ASSERT_EQ(w.store.kept.size(), 1u);
  EXPECT_EQ(w.store.kept.back(), formatResultsBlock(w.world));
  EXPECT_NE(w.store.kept.back().find("|   18.0    |"), std::string::npos);
  recordEstimate(w.world, 5, 33);
  ASSERT_EQ(w.store.kept.size(), 2u);
  EXPECT_EQ(w.store.kept.back(), formatResultsBlock(w.world));
  EXPECT_NE(w.store.kept.back().find("|   33.0    |"), std::string::npos);
}

TEST(ResultsLog, NothingAskedWithoutCompleteResults) {
  DialogueWorld w;
  // The one test has no estimate, so there is nothing to store: the call succeeds without printing
  // the prompt.
  addResult(w.world, 5, 0, false);
  EXPECT_EQ(writeResultsLog(w.world), 0);
  EXPECT_EQ(w.tp.console.output, "");
}

}  // namespace
}  // namespace zerath
