#include "platform/posix/xdg_session_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zerath {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The XDG folders and HOME pointed into a scratch folder for one test, and
// put back afterwards.
class XdgFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "zerath_xdg_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    fs::remove_all(dir);
  }
  std::vector<std::string> sessionFiles() {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(dir / "state" / "zerath", ignored))
      if (e.path().filename().string().rfind("session-", 0) == 0)
        names.push_back(e.path().filename().string());
    return names;
  }
  fs::path dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(XdgFolders, AnAbsoluteVariableOrTheFolderUnderHome) {
  const std::string home = (dir / "home").string();
  struct Case {
    const char* value;  // nullptr: unset
    std::string folder;
  };
  const Case cases[] = {
      {"/var/tmp/elsewhere", "/var/tmp/elsewhere"},
      {nullptr, home + "/.local/share"},
      {"", home + "/.local/share"},
      {"relative/data", home + "/.local/share"},  // the rules ignore a relative value
  };
  for (const Case& c : cases) {
    if (c.value)
      setenv("XDG_DATA_HOME", c.value, 1);
    else
      unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(xdgFolder("XDG_DATA_HOME", ".local/share"), c.folder)
        << (c.value ? c.value : "unset");
  }
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(XdgSessionStore(Journaling::Off).defaultFile(),
            home + "/.local/share/zerath/results.txt");
}

TEST_F(XdgFolders, UnattendedFilesAreTheDefaultFileInAMadeFolderThenTheWorkingFolder) {
  XdgSessionStore store(Journaling::Off);
  const std::vector<std::string> files = store.unattendedFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], (dir / "data" / "zerath" / "results.txt").string());
  EXPECT_TRUE(fs::is_directory(dir / "data" / "zerath"));
  // The whole path, so that a message naming it says where it is.
  EXPECT_EQ(files[1], (fs::current_path() / "zerath-results.txt").string());
  // Without journaling nothing is kept and nothing is looked for.
  EXPECT_TRUE(store.keep("block\r\n"));
  EXPECT_TRUE(store.storeEarlierSessions().empty());
  EXPECT_FALSE(fs::exists(dir / "state"));
}

// Each keep replaces the journal whole; forget takes it and its lock away.
TEST_F(XdgFolders, TheJournalHoldsTheLastBlockUntilForgotten) {
  XdgSessionStore store(Journaling::On);
  ASSERT_TRUE(store.keep("first\r\n"));
  ASSERT_TRUE(store.keep("second\r\n"));
  const std::vector<std::string> files = sessionFiles();
  ASSERT_EQ(files.size(), 2u);  // the journal and its lock, nothing half written
  for (const std::string& name : files) {
    if (name.find(".journal") != std::string::npos)
      EXPECT_EQ(readFile(dir / "state" / "zerath" / name), "second\r\n");
    else
      EXPECT_NE(name.find(".lock"), std::string::npos) << name;
  }
  store.forget();
  EXPECT_TRUE(sessionFiles().empty());
}

// The lock tells a running session from one that is gone: flock conflicts
// between two opens of the same file in one process as well, so two
// stores here stand for two programs.
// The ending of a lost display stores the block kept last, once: its journal
// goes with it, so that the next start does not store it again.
TEST_F(XdgFolders, TheKeptBlockIsStoredOnceWhenAskedTo) {
  XdgSessionStore store(Journaling::On);
  EXPECT_EQ(store.storeKept().block, "");  // nothing kept: nothing stored
  EXPECT_FALSE(fs::exists(dir / "data" / "zerath" / "results.txt"));
  ASSERT_TRUE(store.keep("first\r\n"));
  ASSERT_TRUE(store.keep("second\r\n"));
  const XdgSessionStore::KeptStored stored = store.storeKept();
  EXPECT_EQ(stored.block, "second\r\n");
  EXPECT_EQ(stored.file, (dir / "data" / "zerath" / "results.txt").string());
  EXPECT_TRUE(stored.refusals.empty());
  EXPECT_EQ(readFile(stored.file), "second\r\n");
  EXPECT_EQ(sessionFiles(), std::vector<std::string>{});
  EXPECT_EQ(store.storeKept().block, "");
  EXPECT_EQ(readFile(stored.file), "second\r\n");
}

TEST_F(XdgFolders, OnlyTheJournalsOfSessionsThatAreGoneAreStored) {
  const fs::path results = dir / "data" / "zerath" / "results.txt";
  {
    XdgSessionStore gone(Journaling::On);
    ASSERT_TRUE(gone.keep("gone\r\n"));
  }  // ends without storing its block: the journal stays, the lock goes
  XdgSessionStore running(Journaling::On);
  ASSERT_TRUE(running.keep("running\r\n"));

  XdgSessionStore next(Journaling::On);
  const std::vector<EarlierSession> found = next.storeEarlierSessions();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].stored) << found[0].why;
  EXPECT_EQ(found[0].file, results.string());
  EXPECT_EQ(readFile(results), "gone\r\n");
  EXPECT_EQ(sessionFiles().size(), 2u);  // the running session's journal and lock
  // Stored once: a later start finds nothing more.
  EXPECT_TRUE(XdgSessionStore(Journaling::On).storeEarlierSessions().empty());
  EXPECT_EQ(readFile(results), "gone\r\n");
}

// A journal that cannot be stored is kept for the next start.
TEST_F(XdgFolders, AJournalThatCannotBeStoredStays) {
  {
    XdgSessionStore gone(Journaling::On);
    ASSERT_TRUE(gone.keep("gone\r\n"));
  }
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "zerath") << "a file where the folder should be";
  const std::vector<EarlierSession> found = XdgSessionStore(Journaling::On).storeEarlierSessions();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_FALSE(found[0].stored);
  EXPECT_FALSE(found[0].why.empty());
  fs::remove(dir / "data" / "zerath");
  ASSERT_EQ(XdgSessionStore(Journaling::On).storeEarlierSessions().size(), 1u);
  EXPECT_EQ(readFile(dir / "data" / "zerath" / "results.txt"), "gone\r\n");
  EXPECT_TRUE(sessionFiles().empty());
}

}  // namespace
}  // namespace zerath
