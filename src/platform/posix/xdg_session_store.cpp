#include "platform/posix/xdg_session_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/files.h"
#include "platform/posix/typed_path.h"

namespace zerath {

namespace {

constexpr std::string_view kPrefix = "session-";
constexpr std::string_view kJournal = ".journal";
constexpr std::string_view kLock = ".lock";
constexpr std::string_view kNew = ".new";  // a file being written, not yet in place
constexpr const char* kWorkingFolderFile = "zerath-results.txt";

bool endsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Makes the folder and those above it; new ones are the user's alone (0700),
// as the XDG rules ask.
bool makeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool readWhole(const std::string& path, std::string& data) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return n == 0;
}

// A rename is on the disk only once its folder is.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// Puts data at path whole or not at all: a power cut leaves either the old
// content or the new one, never a part.
bool replaceWhole(const std::string& path, std::string_view data) {
  const std::string temporary = path + std::string(kNew);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string why;
  bool ok = writeAll(fd, data, why) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  syncFolder(parentOf(path));
  return true;
}

// The lock of a session whose process has gone can be taken; then the
// descriptor holding it is returned (-1 when the session still runs).
// missing: there is no lock file at all.
int takeLockOfGoneSession(const std::string& lockPath, bool& missing) {
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
  missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

// Whether the session of this lock file has gone (or never got its lock in
// place); a running session keeps its lock.
bool sessionGone(const std::string& lockPath) {
  bool missing = false;
  const int fd = takeLockOfGoneSession(lockPath, missing);
  if (fd >= 0) ::close(fd);
  return missing || fd >= 0;
}

std::vector<std::string> sessionFiles(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.substr(0, kPrefix.size()) == kPrefix) names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace

std::string xdgFolder(const char* variable, const char* underHome) {
  if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
  const std::string home = homeFolder();
  return home.empty() ? "" : home + "/" + underHome;
}

XdgSessionStore::XdgSessionStore(Journaling journaling)
    : journaling_(journaling == Journaling::On) {
  const std::string data = xdgFolder("XDG_DATA_HOME", ".local/share");
  if (!data.empty()) defaultFile_ = data + "/zerath/results.txt";
  const std::string state = xdgFolder("XDG_STATE_HOME", ".local/state");
  if (!state.empty()) journalFolder_ = state + "/zerath";
}

// The journal is left in place unless the block was stored: the next start
// finds it.  The lock goes with the process.
XdgSessionStore::~XdgSessionStore() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

namespace {

std::optional<FolderTrouble> troubleOf(const std::string& folder, const char* unknown) {
  if (folder.empty()) return FolderTrouble{"", unknown};
  std::string why;
  if (folderWritable(folder, why)) return std::nullopt;
  return FolderTrouble{folder, why};
}

}  // namespace

std::optional<FolderTrouble> XdgSessionStore::journalFolderTrouble() {
  if (!journaling_) return std::nullopt;
  return troubleOf(journalFolder_, "no home folder and no XDG_STATE_HOME");
}

std::optional<FolderTrouble> XdgSessionStore::resultsFolderTrouble() {
  return troubleOf(defaultFile_.empty() ? "" : parentOf(defaultFile_),
                   "no home folder and no XDG_DATA_HOME");
}

std::vector<std::string> XdgSessionStore::unattendedFiles() {
  std::vector<std::string> files;
  if (!defaultFile_.empty()) {
    makeFolders(parentOf(defaultFile_));  // a failure shows when the file is written
    files.push_back(defaultFile_);
  }
  files.push_back(absolutePath(kWorkingFolderFile));
  return files;
}

std::string XdgSessionStore::recordFile() {
  if (defaultFile_.empty()) return "";
  const std::string folder = parentOf(defaultFile_);
  makeFolders(folder);  // a failure shows when the record is written
  return folder + "/sessions.jsonl";
}

// The lock file is made and locked under a temporary name and only then
// linked into place, so that a lock file under its own name is always held
// by its session or by none (a session that has gone).
bool XdgSessionStore::openSession() {
  if (journalFolder_.empty() || !makeFolders(journalFolder_)) return false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = journalFolder_ + "/" + std::string(kPrefix) + "XXXXXX" +
                            std::string(kLock) + std::string(kNew);
    const int suffix = static_cast<int>(kLock.size() + kNew.size());
    const int fd = ::mkostemps(temporary.data(), suffix, O_CLOEXEC);
    if (fd < 0) return false;
    const std::string lockPath = temporary.substr(0, temporary.size() - kNew.size());
    const bool placed =
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::link(temporary.c_str(), lockPath.c_str()) == 0;
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (placed) {
      lockFd_ = fd;
      lockPath_ = lockPath;
      journalPath_ = lockPath.substr(0, lockPath.size() - kLock.size()) + std::string(kJournal);
      return true;
    }
    ::close(fd);
    if (linkError != EEXIST) return false;
  }
  return false;
}

bool XdgSessionStore::keep(std::string_view block) {
  std::lock_guard lock(mutex_);
  kept_ = block;
  if (!journaling_) return true;
  if (lockFd_ < 0 && !openSession()) return false;
  return replaceWhole(journalPath_, block);
}

// The journal goes before the lock: whoever takes the lock afterwards finds
// no journal to store a second time.
void XdgSessionStore::forget() {
  std::lock_guard lock(mutex_);
  forgetJournal();
}

XdgSessionStore::KeptStored XdgSessionStore::storeKept() {
  std::lock_guard lock(mutex_);
  KeptStored stored;
  stored.block = kept_;
  if (kept_.empty()) return stored;
  for (const std::string& candidate : unattendedFiles()) {
    std::string why;
    if (appendToFile(candidate, kept_, why)) {
      stored.file = candidate;
      forgetJournal();
      return stored;
    }
    stored.refusals.push_back(candidate + ": " + why);
  }
  return stored;
}

void XdgSessionStore::forgetJournal() {
  kept_.clear();
  if (lockFd_ < 0) return;
  ::unlink(journalPath_.c_str());
  ::unlink((journalPath_ + std::string(kNew)).c_str());
  ::unlink(lockPath_.c_str());
  ::close(lockFd_);
  lockFd_ = -1;
}

std::vector<EarlierSession> XdgSessionStore::storeEarlierSessions() {
  std::vector<EarlierSession> sessions;
  if (!journaling_ || journalFolder_.empty()) return sessions;
  // One start at a time looks through the folder, so that two programs
  // started together never store one journal twice.
  const std::string guardPath = journalFolder_ + "/recovery.lock";
  const int guard = ::open(guardPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (guard < 0) return sessions;  // no folder yet: no earlier session
  while (::flock(guard, LOCK_EX) != 0 && errno == EINTR) {
  }
  for (const std::string& name : sessionFiles(journalFolder_)) {
    const std::string path = journalFolder_ + "/" + name;
    if (endsWith(name, kJournal)) {
      const std::string lockPath =
          path.substr(0, path.size() - kJournal.size()) + std::string(kLock);
      bool missing = false;
      const int lock = takeLockOfGoneSession(lockPath, missing);
      if (lock < 0 && !missing) continue;  // its session is running
      std::string block;
      if (readWhole(path, block) && !block.empty()) {
        EarlierSession session{defaultFile_, false, "no folder for the default results file"};
        if (!defaultFile_.empty()) {
          makeFolders(parentOf(defaultFile_));
          session.stored = appendToFile(defaultFile_, block, session.why);
        }
        if (session.stored) ::unlink(path.c_str());
        sessions.push_back(session);
      } else if (block.empty()) {
        ::unlink(path.c_str());
      }
      if (lock >= 0) {
        if (::access(path.c_str(), F_OK) != 0) ::unlink(lockPath.c_str());
        ::close(lock);
      }
    } else if (endsWith(name, std::string(kJournal) + std::string(kNew))) {
      // A journal that was being written when its session ended.
      const std::string stem = path.substr(0, path.size() - kJournal.size() - kNew.size());
      if (sessionGone(stem + std::string(kLock))) ::unlink(path.c_str());
    } else if (endsWith(name, kLock) || endsWith(name, std::string(kLock) + std::string(kNew))) {
      // A lock whose session ended before it kept anything.
      const std::string stem = path.substr(0, path.rfind(kLock));
      bool missing = false;
      const int lock = takeLockOfGoneSession(path, missing);
      if (lock >= 0) {
        if (::access((stem + std::string(kJournal)).c_str(), F_OK) != 0) ::unlink(path.c_str());
        ::close(lock);
      }
    }
  }
  ::close(guard);
  return sessions;
}

}  // namespace zerath
