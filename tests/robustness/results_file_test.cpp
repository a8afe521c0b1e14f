// The results file where things go wrong: places that cannot be written, a
// folder as the name, an odd name, a full disk, standard input closed or at
// its end.  In every case the block reaches the file or standard output
// whole, the console names what it could not write and why, and the
// program ends with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "robust_support.h"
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

}  // namespace
}  // namespace zerath::robust
