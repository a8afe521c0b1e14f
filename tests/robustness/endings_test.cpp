// The endings where nobody can answer the file-name prompt: a termination
// request, a hang-up, a terminal that is closed, a process killed outright.
// zerath-headless runs as a child process with its default results file
// and journals in the test's folder (tool_process.h); after each ending the
// complete block must be in the default results file, and nothing asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "robust_support.h"
#include "support/child_process.h"
#include "tool_process.h"

namespace zerath::robust {
namespace {

namespace fs = std::filesystem;

const char* kPrompt = "Filename for storing/appending the test data: ";
const std::string kOneEstimate = "Space +1 Space +1 2 Space +3 Space 4 Enter";
// The next single test's run, far longer than any test waits for it.
const std::string kThenARun = kOneEstimate + " Space +1000000 Space";
const std::string kThenThePrompt = kOneEstimate + " Esc 0";

std::vector<std::string> toolWords(const std::string& keys, std::vector<std::string> more = {}) {
  std::vector<std::string> words = {"--seed",  "11",          "--date",    "2026-03-09",
                                    "--time",  "09:04:07",    "--timeout", "120",
                                    "--trace", "trace.jsonl", "--keys",    keys};
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

// How the child's console is connected.
enum class Console {
  Pipe,           // standard input a pipe nobody writes to; output to files
  Terminal,       // a pseudo-terminal, the child's controlling terminal
  TerminalNohup,  // the same, started with SIGHUP ignored (nohup)
};

class Child {
 public:
  Child(const std::vector<std::string>& args, const fs::path& dir, Console console) : dir_(dir) {
    std::vector<std::string> words = {ZERATH_HEADLESS_BIN};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv = test_support::execArray(words);
    std::vector<std::string> envWords = test_support::childEnvironment(dir);
    std::vector<char*> envp = test_support::execArray(envWords);
    const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
    if (console == Console::Pipe) {
      int ends[2];
      if (::pipe(ends) != 0) return;
      pid_ = ::fork();
      if (pid_ == 0) {
        const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fdOut < 0 || fdErr < 0 || ::dup2(ends[0], 0) < 0 || ::dup2(fdOut, 1) < 0 ||
            ::dup2(fdErr, 2) < 0 || ::chdir(dir.c_str()) != 0)
          ::_exit(126);
        ::close(ends[1]);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
      }
      ::close(ends[0]);
      fd_ = ends[1];
    } else {
      pid_ = ::forkpty(&fd_, nullptr, nullptr, nullptr);
      if (pid_ == 0) {
        if (console == Console::TerminalNohup) ::signal(SIGHUP, SIG_IGN);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
      }
      if (fd_ >= 0) ::fcntl(fd_, F_SETFL, O_NONBLOCK);
      terminal_ = true;
    }
    EXPECT_GT(pid_, 0) << "cannot start " << ZERATH_HEADLESS_BIN;
  }
  ~Child() {
    closeConsole();
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // What the child wrote on its console so far.
  std::string output() {
    if (!terminal_) return readFile(dir_ / "stdout.txt");
    char buffer[4096];
    ssize_t n;
    while (fd_ >= 0 && (n = ::read(fd_, buffer, sizeof buffer)) > 0)
      terminalOutput_.append(buffer, static_cast<size_t>(n));
    return terminalOutput_;
  }
  void type(const std::string& text) {
    ASSERT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Closes the terminal (or the pipe): for a terminal, a hang-up.
  void closeConsole() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  void signal(int number) { ::kill(pid_, number); }

  // Waits until the condition holds; false after a minute.
  bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 6000; ++i) {
      if (condition()) return true;
      if (!running()) return condition();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool traced(const std::string& text) {
    return readFile(dir_ / "trace.jsonl").find(text) != std::string::npos;
  }
  // Waits for the end (at most 20 s: the endings here are prompt), and
  // returns the exit status, 128 + the signal for a killed child.
  int finish() {
    for (int i = 0; i < 2000 && running(); ++i) {
      output();  // a terminal nobody reads would block the child's writes
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended_) {
      ADD_FAILURE() << "the program did not end within 20 s";
      return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }

 private:
  bool running() {
    if (ended_ || pid_ <= 0) return false;
    ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
    return !ended_;
  }
  fs::path dir_;
  pid_t pid_ = -1;
  int fd_ = -1;
  bool terminal_ = false;
  bool ended_ = false;
  int status_ = 0;
  std::string terminalOutput_;
};

class Endings : public ScratchDir {
 protected:
  // The block the session of kOneEstimate writes to a file it is given.
  std::string referenceBlock() {
    const ToolResult r =
        runHeadless(toolWords(kThenThePrompt), dir, Stdin::text("reference.txt\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    std::string block = readFile(dir / "reference.txt");
    fs::remove(dir / "reference.txt");
    fs::remove(dir / "trace.jsonl");
    EXPECT_EQ(resultRows(block).size(), 1u) << block;
    return block;
  }
  std::vector<std::string> journalFiles() {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir / "xdg-state" / "zerath", ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("session-", 0) == 0) names.push_back(name);
    }
    return names;
  }
  int journals() {
    int n = 0;
    for (const std::string& name : journalFiles())
      n += name.size() > 8 && name.substr(name.size() - 8) == ".journal";
    return n;
  }
};

TEST_F(Endings, NobodyToAskStoresTheBlockInTheDefaultFileWithoutAsking) {
  const std::string block = referenceBlock();
  ASSERT_FALSE(block.empty());
  struct Case {
    const char* name;
    std::string keys;
    Console console;
    std::function<void(Child&)> end;
  };
  const auto inTheRun = [](Child& c) { return c.traced("\"event\":\"run_start\",\"run\":2,"); };
  const auto atThePrompt = [](Child& c) { return c.output().find(kPrompt) != std::string::npos; };
  const Case cases[] = {
      {"SIGTERM in a run", kThenARun, Console::Pipe,
       [&](Child& c) {
         ASSERT_TRUE(c.waitFor([&] { return inTheRun(c); }));
         c.signal(SIGTERM);
       }},
      {"SIGTERM at the prompt", kThenThePrompt, Console::Pipe,
       [&](Child& c) {
         ASSERT_TRUE(c.waitFor([&] { return atThePrompt(c); }));
         c.signal(SIGTERM);
       }},
      {"SIGHUP in a run", kThenARun, Console::Pipe,
       [&](Child& c) {
         ASSERT_TRUE(c.waitFor([&] { return inTheRun(c); }));
         c.signal(SIGHUP);
       }},
      {"the terminal closed in a run", kThenARun, Console::Terminal,
       [&](Child& c) {
         ASSERT_TRUE(c.waitFor([&] { return inTheRun(c); }));
         c.closeConsole();
       }},
      {"the terminal closed at the prompt", kThenThePrompt, Console::Terminal,
       [&](Child& c) {
         ASSERT_TRUE(c.waitFor([&] { return atThePrompt(c); }));
         c.closeConsole();
       }},
      // No hang-up signal: the read at the prompt fails, and that is enough.
      {"the terminal closed at the prompt, hang-ups ignored", kThenThePrompt,
       Console::TerminalNohup,
       [&](Child& c) {
         ASSERT_TRUE(c.waitFor([&] { return atThePrompt(c); }));
         c.closeConsole();
       }},
      {"the input ended at the prompt", kThenThePrompt, Console::Pipe,
       [&](Child& c) {
         ASSERT_TRUE(c.waitFor([&] { return atThePrompt(c); }));
         c.closeConsole();
       }},
  };
  const fs::path defaultFile = defaultResultsFile(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "xdg-data");
    fs::remove(dir / "trace.jsonl");
    Child child(toolWords(c.keys), dir, c.console);
    c.end(child);
    EXPECT_EQ(child.finish(), 0);
    EXPECT_EQ(readFile(defaultFile), block);
    EXPECT_TRUE(child.traced("\"event\":\"results_written\""));
    if (c.console == Console::Pipe) {
      const std::string out = child.output();
      // Asked only when the ending came at the prompt, and not again; the
      // block on standard output, and where it is stored.
      size_t prompts = 0;
      for (size_t at = out.find(kPrompt); at != std::string::npos; at = out.find(kPrompt, at + 1))
        ++prompts;
      EXPECT_EQ(prompts, c.keys == kThenThePrompt ? 1u : 0u) << out;
      EXPECT_NE(out.find(block), std::string::npos) << out;
      EXPECT_NE(out.find("The results were appended to " + defaultFile.string() + ".\n"),
                std::string::npos)
          << out;
    }
    // Without --journal the tool keeps no journal.
    EXPECT_FALSE(fs::exists(dir / "xdg-state"));
  }
}

// Ctrl-C comes from someone at the keyboard, who is asked for the name.
TEST_F(Endings, SigintStillAsksForTheName) {
  const std::string block = referenceBlock();
  Child child(toolWords(kThenARun), dir, Console::Pipe);
  ASSERT_TRUE(child.waitFor([&] { return child.traced("\"event\":\"run_start\",\"run\":2,"); }));
  child.signal(SIGINT);
  ASSERT_TRUE(child.waitFor([&] { return child.output().find(kPrompt) != std::string::npos; }));
  child.type("named.txt\n");
  EXPECT_EQ(child.finish(), 0);
  EXPECT_EQ(readFile(dir / "named.txt"), block);
  EXPECT_FALSE(fs::exists(defaultResultsFile(dir)));
}

// At a terminal, only what is typed after the question answers it: an Enter
// pressed while the window had the focus (here: typed during a run, before
// Ctrl-C brings the question) waited in the terminal and is thrown away.
// A name typed with "~/" and blanks around it is a file in the home folder.
TEST_F(Endings, TypeAheadDoesNotAnswerTheQuestion) {
  const std::string block = referenceBlock();
  const char* savedHome = std::getenv("HOME");
  const std::string home = savedHome ? savedHome : "";
  ::setenv("HOME", dir.c_str(), 1);
  Child child(toolWords(kThenARun), dir, Console::Terminal);
  EXPECT_TRUE(child.waitFor([&] { return child.traced("\"event\":\"run_start\",\"run\":2,"); }));
  const size_t before = child.output().size();
  child.type("\r");
  // The terminal echoes the Enter once it holds it in its input.
  EXPECT_TRUE(
      child.waitFor([&] { return child.output().find('\n', before) != std::string::npos; }));
  child.signal(SIGINT);
  EXPECT_TRUE(child.waitFor([&] { return child.output().find(kPrompt) != std::string::npos; }));
  child.type(" ~/tilde.txt \r");
  EXPECT_EQ(child.finish(), 0);
  if (savedHome) ::setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(readFile(dir / "tilde.txt"), block);
  EXPECT_FALSE(fs::exists(defaultResultsFile(dir)));
  EXPECT_EQ(child.output().find(kPrompt), child.output().rfind(kPrompt)) << child.output();
}

// A killed session leaves its journal; the next start stores it and says so.
// A journal whose session still runs is left alone.
TEST_F(Endings, TheJournalOfAKilledSessionIsStoredAtTheNextStart) {
  const std::string block = referenceBlock();
  const fs::path defaultFile = defaultResultsFile(dir);
  const std::string told =
      "The results of an earlier session that did not end normally were appended to " +
      defaultFile.string() + ".";
  {
    Child killed(toolWords(kThenARun, {"--journal"}), dir, Console::Pipe);
    ASSERT_TRUE(killed.waitFor([&] { return journals() == 1; }));
    Child running(toolWords(kThenARun, {"--journal"}), dir, Console::Pipe);
    ASSERT_TRUE(running.waitFor([&] { return journals() == 2; }));

    killed.signal(SIGKILL);
    EXPECT_EQ(killed.finish(), 128 + SIGKILL);
    EXPECT_FALSE(fs::exists(defaultFile));

    // The new start finds two journals: the killed session's is stored, the
    // running one's is not.
    const ToolResult next = runHeadless({"--journal", "--timeout", "120"}, dir, Stdin::text(""));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out.find(told), next.out.rfind(told)) << next.out;
    EXPECT_NE(next.out.find(told), std::string::npos) << next.out;
    EXPECT_EQ(readFile(defaultFile), block);
    EXPECT_EQ(journals(), 1);

    // The running session, ended, stores its own block and its journal goes.
    running.signal(SIGTERM);
    EXPECT_EQ(running.finish(), 0);
    EXPECT_EQ(readFile(defaultFile), block + block);
  }
  EXPECT_EQ(journalFiles(), std::vector<std::string>{});
  // A start with nothing left over says nothing of earlier sessions.
  const ToolResult quiet = runHeadless({"--journal", "--timeout", "120"}, dir, Stdin::text(""));
  EXPECT_EQ(quiet.out.find("earlier session"), std::string::npos) << quiet.out;
  EXPECT_EQ(readFile(defaultFile), block + block);
}

// A session that ends as usual removes its journal once the block is stored.
TEST_F(Endings, AStoredBlockTakesItsJournalAlong) {
  const std::string block = referenceBlock();
  const ToolResult r =
      runHeadless(toolWords(kThenThePrompt, {"--journal"}), dir, Stdin::text("named.txt\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir / "named.txt"), block);
  EXPECT_TRUE(fs::exists(dir / "xdg-state" / "zerath"));
  EXPECT_EQ(journalFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zerath::robust
