// The results file where things go wrong: places that cannot be written, a
// folder as the name, an odd name, a full disk, standard input closed or at
// its end.  In every case the block reaches the file or standard output
// whole, the console names what it could not write and why, and the
// program ends with status 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "robust_support.h"
#include "support/child_process.h"
#include "tool_process.h"

namespace zerath::robust {
namespace {

namespace fs = std::filesystem;

const char* kPrompt = "Filename for storing/appending the test data: ";

// One single test estimated as 4, then menu key 0.
std::vector<std::string> oneTestThenQuit() {
  return {"--seed",      "11",     "--date",
          "2026-03-09",  "--time", "09:04:07",
          "--timeout",   "120",    "--trace",
          "trace.jsonl", "--keys", "Space +1 Space +1 2 Space +3 Space 4 Enter Esc 0"};
}

class ResultsFile : public ScratchDir {
 protected:
  // The block of the session above, from a run that writes it to a plain file.
  std::string referenceBlock() {
    const ToolResult r = runHeadless(oneTestThenQuit(), dir, Stdin::text("reference.txt\n"));
    EXPECT_EQ(r.status, 0) << r.err;
    std::string block = readFile(dir / "reference.txt");
    fs::remove(dir / "reference.txt");
    EXPECT_EQ(resultRows(block).size(), 1u) << block;
    return block;
  }
};

TEST_F(ResultsFile, BlockAlwaysArrivesWholeAndTheConsoleSaysWhatFailed) {
  const std::string block = referenceBlock();
  ASSERT_FALSE(block.empty());
  const std::string odd = "R\xc3\xa9sultats d'\xc3\xa9t\xc3\xa9 2026 \xe6\x97\xa5.txt";
  const std::string tooLong(300, 'x');
  struct Case {
    const char* name;
    Stdin in;
    std::string file;                   // where the block must be ("" standard output)
    std::vector<std::string> refusals;  // a line of the console for each refused name
    std::string stdoutPath = "";
    // No name came: the block is in the default results file as well.
    bool inDefaultFile = false;
  };
  const Case cases[] = {
      {"a missing folder, then blanks and non-ASCII letters",
       Stdin::text("no-such-folder/r.txt\n" + odd + "\n"),
       odd,
       {"Cannot write the results to " + (dir / "no-such-folder/r.txt").string() +
        ": No such file or directory"}},
      {"/proc, then the end of input",
       Stdin::text("/proc/zerath-robust.txt\n"),
       "",
       {"Cannot write the results to /proc/zerath-robust.txt: "},
       "",
       true},
      {"/sys, then a plain name",
       Stdin::text("/sys/zerath-robust.txt\nplain.txt\n"),
       "plain.txt",
       {"Cannot write the results to /sys/zerath-robust.txt: "}},
      {"a folder as the name",
       Stdin::text(dir.string() + "\n.\nplain.txt\n"),
       "plain.txt",
       {"Cannot write the results to " + dir.string() + ": Is a directory",
        "Cannot write the results to " + dir.string() + ": Is a directory"}},
      {"a full disk, then the end of input",
       Stdin::text("/dev/full\n"),
       "",
       {"Cannot write the results to /dev/full: No space left on device"},
       "",
       true},
      {"a name too long for the system",
       Stdin::text(tooLong + "\nplain.txt\n"),
       "plain.txt",
       {"Cannot write the results to " + (dir / tooLong).string() + ": File name too long"}},
      {"standard input closed", Stdin::closed(), "", {}, "", true},
      {"standard input at its end", Stdin::path("/dev/null"), "", {}, "", true},
      // Shown as asked, and kept in the default results file too.
      {"an empty name", Stdin::text("\n"), "", {}, "", true},
      {"blanks around a name", Stdin::text("  plain.txt \t\n"), "plain.txt", {}},
      // The console is lost, the file is not.
      {"standard output on a full disk", Stdin::text("plain.txt\n"), "plain.txt", {}, "/dev/full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "plain.txt");
    fs::remove(defaultResultsFile(dir));
    const ToolResult r = runHeadless(oneTestThenQuit(), dir, c.in, c.stdoutPath);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string trace = readFile(dir / "trace.jsonl");
    EXPECT_NE(trace.find("\"event\":\"results_written\""), std::string::npos);
    EXPECT_NE(trace.find("\"how\":\"quit\""), std::string::npos);
    if (!c.file.empty()) {
      EXPECT_EQ(readFile(dir / c.file), block);
      if (c.stdoutPath.empty()) {
        EXPECT_EQ(r.out.find(block), std::string::npos);
      }
    } else {
      // After the last prompt: the block, whole, on standard output.
      const size_t lastPrompt = r.out.rfind(kPrompt);
      ASSERT_NE(lastPrompt, std::string::npos) << r.out;
      EXPECT_NE(r.out.find(block, lastPrompt), std::string::npos) << r.out;
    }
    if (c.inDefaultFile) {
      EXPECT_EQ(readFile(defaultResultsFile(dir)), block);
      EXPECT_NE(
          r.out.find("The results were appended to " + defaultResultsFile(dir).string() + ".\n"),
          std::string::npos)
          << r.out;
    } else {
      EXPECT_FALSE(fs::exists(defaultResultsFile(dir)));
    }
    // Each refused name is told, with the system's reason, and asked again.
    size_t prompts = 0;
    for (size_t at = r.out.find(kPrompt); at != std::string::npos; at = r.out.find(kPrompt, at + 1))
      ++prompts;
    if (c.stdoutPath.empty()) {
      EXPECT_EQ(prompts, c.refusals.size() + 1) << r.out;
    }
    for (const std::string& line : c.refusals)
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // Nothing is created where the user did not ask.
    EXPECT_FALSE(fs::exists("/proc/zerath-robust.txt"));
    EXPECT_FALSE(fs::exists("/sys/zerath-robust.txt"));
  }
}

TEST_F(ResultsFile, AppendsBehindTheBlocksOfEarlierSessions) {
  const std::string block = referenceBlock();
  const std::string odd = "r\xc3\xa9sultats  (2).txt";
  for (int session = 1; session <= 3; ++session)
    EXPECT_EQ(runHeadless(oneTestThenQuit(), dir, Stdin::text(odd + "\n")).status, 0);
  EXPECT_EQ(readFile(dir / odd), block + block + block);
}

// In a mount namespace of the child's own, folder becomes an empty
// read-only file system (a home on a read-only medium).  Root makes the
// namespace directly; anyone else through a user namespace where it is root.
// False when the system allows neither.
bool readOnlyMountNamespace(const fs::path& folder) {
  const uid_t uid = ::geteuid();
  const gid_t gid = ::getegid();
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto put = [](const char* file, const std::string& text) {
      const int fd = ::open(file, O_WRONLY);
      const bool ok =
          fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) ::close(fd);
      return ok;
    };
    if (!put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("zerath-test", folder.c_str(), "tmpfs", MS_RDONLY, nullptr) == 0;
}

// A home on a read-only file system: the start says that neither journal nor
// default results file can be kept there, and why; the empty answer's block
// goes to the working folder, named whole, after the read-only default file
// was named with its real cause.
TEST_F(ResultsFile, AReadOnlyHomeIsToldAtStartAndNamedAsTheCause) {
  const fs::path ro = dir / "ro";
  fs::create_directories(ro);
  const std::string out = (dir / "stdout.txt").string();
  { std::ofstream(dir / "answer.txt") << "\n"; }
  std::vector<std::string> words = {ZERATH_HEADLESS_BIN, "--journal"};
  for (const std::string& w : oneTestThenQuit()) words.push_back(w);
  std::vector<char*> argv = test_support::execArray(words);
  std::vector<std::string> env;
  for (const std::string& e : test_support::childEnvironment(dir))
    if (e.rfind("XDG_DATA_HOME=", 0) != 0 && e.rfind("XDG_STATE_HOME=", 0) != 0) env.push_back(e);
  env.push_back("XDG_DATA_HOME=" + (ro / "data").string());
  env.push_back("XDG_STATE_HOME=" + (ro / "state").string());
  std::vector<char*> envp = test_support::execArray(env);
  const std::string in = (dir / "answer.txt").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!readOnlyMountNamespace(ro)) ::_exit(125);
    const int fdIn = ::open(in.c_str(), O_RDONLY);
    const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdIn < 0 || fdOut < 0 || ::dup2(fdIn, 0) < 0 || ::dup2(fdOut, 1) < 0 ||
        ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  const int status = test_support::waitChild(pid);
  if (status == 125) GTEST_SKIP() << "no mount namespace can be made here";
  ASSERT_EQ(status, 0);
  const std::string said = readFile(out);
  const std::string cause = "Read-only file system at " + ro.string();
  for (const std::string& line :
       {"The journal folder " + (ro / "state" / "zerath").string() + " cannot be written (" +
            cause + "): ",
        "The default results folder " + (ro / "data" / "zerath").string() + " cannot be written (" +
            cause + "): ",
        "Cannot write the results to " + (ro / "data" / "zerath" / "results.txt").string() + ": " +
            cause + "\n",
        "The results were appended to " + (dir / "zerath-results.txt").string() + ".\n"})
    EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
  EXPECT_LT(said.find("The default results folder"), said.find(kPrompt)) << said;
  EXPECT_EQ(resultRows(readFile(dir / "zerath-results.txt")).size(), 1u);
}

}  // namespace
}  // namespace zerath::robust
