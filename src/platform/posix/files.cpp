#include "platform/posix/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zerath {

namespace {

std::string reason() { return std::strerror(errno); }

}  // namespace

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
    why = reason();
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
