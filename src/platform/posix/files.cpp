#include "platform/posix/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zerath {

namespace {

std::string reason() { return std::strerror(errno); }

// The folder of path ("." for a bare name, "/" for a name at the root).
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

// A file that cannot be made because its folder is missing: the folder was
// not made either, most often because the folder above cannot be written
// (a read-only file system, no permission).  That is the cause to report,
// with the folder it concerns; "No such file or directory" only where the
// folder above could take a new one.
std::string whyNoFolder(const std::string& path) {
  std::string why;
  if (!folderWritable(folderOf(path), why)) return why;
  return std::strerror(ENOENT);
}

}  // namespace

bool folderWritable(const std::string& folder, std::string& why) {
  std::string existing = folder;
  struct stat st {};
  while (::stat(existing.c_str(), &st) != 0) {
    if (existing == "." || existing == "/") {
      why = std::strerror(ENOENT);
      return false;
    }
    existing = folderOf(existing);
  }
  if (::access(existing.c_str(), W_OK | X_OK) == 0) return true;
  why = reason();
  if (existing != folder) why += " at " + existing;
  return false;
}

// Short and interrupted writes are retried until all is written.
bool writeAll(int fd, std::string_view data, std::string& why) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = reason();
      return false;
    }
    if (n == 0) {  // no progress and no error: do not spin forever
      why = std::strerror(EIO);
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

bool appendToFile(const std::string& path, std::string_view data, std::string& why) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = errno == ENOENT ? whyNoFolder(path) : reason();
    return false;
  }
  // The length before the block, so that a block that fails half way can be
  // taken back and the file keeps only whole blocks.
  struct stat before {};
  const bool sized = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  bool ok = writeAll(fd, data, why);
  // Data that only reached the page cache may still fail to reach the disk
  // (a full or failing device); fsync reports that while we can still say so.
  if (ok && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    why = reason();
    ok = false;
  }
  if (!ok && sized) {
    const int saved = errno;
    // Best effort: the write has failed already and says why.
    [[maybe_unused]] const int truncated = ::ftruncate(fd, before.st_size);
    errno = saved;
  }
  if (::close(fd) != 0 && errno != EINTR && ok) {  // EINTR: the fd is closed anyway
    why = reason();
    ok = false;
  }
  return ok;
}

bool writeToStandardOutput(std::string_view data, std::string& why) {
  return writeAll(STDOUT_FILENO, data, why);
}

bool writeToStandardError(std::string_view data, std::string& why) {
  return writeAll(STDERR_FILENO, data, why);
}

}  // namespace zerath
