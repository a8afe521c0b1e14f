/*
 * Tests appending to a file and writing to standard output against the real file system, checking
 * both the bytes that arrive and the reason text given on failure. Most cases work in a temporary
 * folder that the fixture makes before each test and removes afterwards. Failures come from real
 * conditions: a missing folder, a folder without write permission, a full device and a file-size
 * limit. The limit is set in a forked child, because it holds for the whole process that sets it.
 */
#include "platform/posix/files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zerath {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string and holds the
    // real path afterwards.
    std::string pattern = ::testing::TempDir() + "zerath_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    // One test takes the write permission away, and rm could not delete entries from such a
    // folder.
    chmod(dir.c_str(), 0755);
    std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir;
};

TEST_F(FilesTest, CreatesAMissingFileAndAppendsToAnExistingOne) {
  const std::string path = dir + "/results.txt";
  std::string why;
  ASSERT_TRUE(appendToFile(path, "first\r\n", why)) << why;
  EXPECT_EQ(contents(path), "first\r\n");
  ASSERT_TRUE(appendToFile(path, std::string(100000, 'x'), why)) << why;
  EXPECT_EQ(contents(path), "first\r\n" + std::string(100000, 'x'));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask can only be read by setting another, so it is put straight back. With a mask of 022
  // the expected mode is 0644, with 077 it is 0600.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
}

TEST_F(FilesTest, FailuresReturnFalseWithTheSystemsReason) {
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  } cases[] = {
      {"missing folder", dir + "/no/such/folder/results.txt", "No such file or directory"},
      {"a folder as the name", dir, "Is a directory"},
      {"a full device", "/dev/full", "No space left on device"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(appendToFile(c.path, "data\r\n", why)) << c.name;
    EXPECT_EQ(why, c.reason) << c.name;
  }
}

TEST_F(FilesTest, ReadOnlyFolderIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  std::string why;
  EXPECT_FALSE(appendToFile(dir + "/results.txt", "data", why));
  EXPECT_EQ(why, "Permission denied");
  // A folder that cannot be made there: the cause and the folder, not
  // "No such file or directory".
  EXPECT_FALSE(appendToFile(dir + "/zerath/results.txt", "data", why));
  EXPECT_EQ(why, "Permission denied at " + dir);
}

// Runs writeToStandardOutput with standard output on fd for the call.
bool writeWithStdoutOn(int fd, std::string_view data, std::string& why) {
  // Text still buffered by stdio would otherwise come out on the borrowed descriptor.
  fflush(stdout);
  // The duplicate keeps the real standard output open while dup2 replaces it, so it can be
  // restored before the result is reported.
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  const bool ok = writeToStandardOutput(data, why);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  return ok;
}

TEST_F(FilesTest, StandardOutputGetsTheWholeBlockOrAReason) {
  const std::string path = dir + "/stdout.txt";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  std::string why;
  EXPECT_TRUE(writeWithStdoutOn(fd, "block\r\n", why)) << why;
  close(fd);
  EXPECT_EQ(contents(path), "block\r\n");

  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  EXPECT_FALSE(writeWithStdoutOn(full, "block\r\n", why));
  EXPECT_EQ(why, "No space left on device");
  close(full);
}

// A block that fails half way is taken back: over a file-size limit the
// file keeps its old content and nothing of the new block.
TEST(FilesLimit, AHalfWrittenBlockIsTakenBack) {
  std::string pattern = ::testing::TempDir() + "zerath_limit_XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string path = pattern + "/results.txt";
  const std::string old(900, 'o');
  {
    std::ofstream out(path, std::ios::binary);
    out << old;
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal would kill the child at the limit; when it is ignored, the write
    // fails with an error that appendToFile can handle.
    signal(SIGXFSZ, SIG_IGN);
    // The file already has 900 bytes, so at most 100 of the 500 new ones fit below 1000 and the
    // block must break off part way.
    struct rlimit limit {
      1000, 1000
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string why;
    bool ok = appendToFile(path, std::string(500, 'n'), why);
    // Leaves without running the exit handlers or flushing the buffers copied from the parent.
    // Status 0 means that the append failed and gave a reason.
    _exit(!ok && !why.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), old);
  std::system(("rm -rf '" + pattern + "'").c_str());
}

}  // namespace
}  // namespace zerath
