#include "platform/posix/files.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zerath {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "zerath_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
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

struct Append {
  bool ok;
  std::string why;
};

// appendToFile on each path as a user without privileges meets it: root may
// write anywhere, so as root it runs in a child that has become nobody.
// Empty when no such child can be made.
std::vector<Append> appendsAsAUser(const std::vector<std::string>& paths) {
  std::vector<Append> done;
  if (geteuid() != 0) {
    for (const std::string& path : paths) {
      done.push_back({false, {}});
      done.back().ok = appendToFile(path, "data", done.back().why);
    }
    return done;
  }
  int ends[2];
  if (pipe(ends) != 0) return done;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const uid_t nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
        setresuid(nobody, nobody, nobody) != 0)
      _exit(125);
    std::string report;
    for (const std::string& path : paths) {
      std::string why;
      report += appendToFile(path, "data", why) ? '1' : '0';
      report += why + '\n';
    }
    _exit(write(ends[1], report.data(), report.size()) == static_cast<ssize_t>(report.size()) ? 0
                                                                                              : 1);
  }
  close(ends[1]);
  std::string report;
  char buffer[512];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<size_t>(n));
  close(ends[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return done;
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line) && !line.empty();)
    done.push_back({line[0] == '1', line.substr(1)});
  return done;
}

TEST_F(FilesTest, ReadOnlyFolderIsRefused) {
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  // The second: a folder that cannot be made there gives the cause and the
  // folder, not "No such file or directory".
  const std::vector<Append> done =
      appendsAsAUser({dir + "/results.txt", dir + "/zerath/results.txt"});
  if (done.empty()) GTEST_SKIP() << "no unprivileged child can be made here";
  ASSERT_EQ(done.size(), 2u);
  EXPECT_FALSE(done[0].ok);
  EXPECT_EQ(done[0].why, "Permission denied");
  EXPECT_FALSE(done[1].ok);
  EXPECT_EQ(done[1].why, "Permission denied at " + dir);
}

// Runs writeToStandardOutput with standard output on fd for the call.
bool writeWithStdoutOn(int fd, std::string_view data, std::string& why) {
  fflush(stdout);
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
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      1000, 1000
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string why;
    bool ok = appendToFile(path, std::string(500, 'n'), why);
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
