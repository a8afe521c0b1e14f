/*
 * Finds, reads and replaces a small text file of option words. The path comes from the first
 * function and is handed to the reader or the writer; nothing is remembered between calls. Words
 * are written without quotes, so a word must hold no blank: "a b" would be read back as two.
 */
#include "platform/posix/options_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/files.h"
#include "platform/posix/xdg_session_store.h"

namespace zerath {

namespace {

// Makes the folders of path; new ones are the user's alone (0700), as the
// XDG rules ask.
bool makeFoldersOf(const std::string& path, std::string& why) {
  // Starting at 1 skips the leading slash of an absolute path, and the file name itself is not
  // made: "/a/b/options" makes "/a", then "/a/b".
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      why = std::string(std::strerror(errno)) + " (" + part + ")";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string optionsFilePath() {
  const std::string config = xdgFolder("XDG_CONFIG_HOME", ".config");
  return config.empty() ? "" : config + "/zerath/options";
}

bool readOptionsFile(const std::string& path, std::vector<std::string>& words, std::string& why) {
  words.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOTDIR means that a folder of the path is a plain file, so nothing can lie below it.
    if (errno == ENOENT || errno == ENOTDIR) return true;
    why = std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  // The reason is taken before close, which may change errno.
  if (n < 0) why = std::strerror(errno);
  ::close(fd);
  if (n < 0) return false;
  std::string word;
  // The added blank ends the last word when the file has no final line end.
  for (char c : text + ' ') {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return true;
}

bool writeOptionsFile(const std::string& path, const std::vector<std::string>& words,
                      std::string& why) {
  if (!makeFoldersOf(path, why)) return false;
  std::string line;
  for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
  line += '\n';
  // In the same folder, so that the rename stays on one file system and replaces the old file in
  // one step.
  const std::string temporary = path + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  bool ok = writeAll(fd, line, why);
  // A failed close counts as a failed write, but does not replace an earlier reason.
  if (::close(fd) != 0 && ok) {
    why = std::strerror(errno);
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace zerath
