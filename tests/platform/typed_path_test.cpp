/*
 * Checks how a typed file name becomes a path: outer blanks go, a leading tilde stands for the
 * home folder, and a relative name is placed below the working folder. The fixture sets HOME to a
 * fixed folder, so the expected paths can be written out.
 */
#include "platform/posix/typed_path.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zerath {
namespace {

// HOME set for the test, restored after it.
class TypedPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied, because setenv may invalidate the pointer. An empty optional means HOME was unset,
    // which TearDown restores differently from an empty value.
    if (const char* home = std::getenv("HOME")) saved_ = home;
    setenv("HOME", "/home/observer", 1);
  }
  void TearDown() override {
    if (saved_)
      setenv("HOME", saved_->c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(TypedPath, BlanksGoAndTildeSlashIsTheHomeFolder) {
  const struct {
    const char* typed;
    const char* path;
  } cases[] = {
      {"results.txt", "results.txt"},
      {" results.txt", "results.txt"},
      {"\tresults.txt  \t", "results.txt"},
      {"my results.txt", "my results.txt"},  // blanks inside stay
      {"   ", ""},
      {"", ""},
      {"~/tilde.txt", "/home/observer/tilde.txt"},
      {"  ~/a/b.txt ", "/home/observer/a/b.txt"},
      {"~", "/home/observer"},
      {"~other/x.txt", "~other/x.txt"},  // another user's home is not guessed
      {"a/~/x.txt", "a/~/x.txt"},
      {"/abs/~/x.txt", "/abs/~/x.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(typedPath(c.typed), c.path) << '"' << c.typed << '"';
}

TEST_F(TypedPath, WithoutHomeThePasswordDatabaseNamesIt) {
  unsetenv("HOME");
  // The account's home differs between machines, so the expected path is built from this answer.
  const std::string home = homeFolder();
  EXPECT_FALSE(home.empty());
  EXPECT_EQ(typedPath("~/x.txt"), home + "/x.txt");
}

TEST_F(TypedPath, RelativePathsAreShownBelowTheWorkingFolder) {
  // With a null buffer and size 0 getcwd allocates the result, which the caller must free.
  char* here = getcwd(nullptr, 0);
  ASSERT_NE(here, nullptr);
  const std::string cwd = here;
  std::free(here);
  EXPECT_EQ(absolutePath("zerath-results.txt"), cwd + "/zerath-results.txt");
  EXPECT_EQ(absolutePath("/tmp/x.txt"), "/tmp/x.txt");
}

}  // namespace
}  // namespace zerath
