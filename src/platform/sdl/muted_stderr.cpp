#include "platform/sdl/muted_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace zerath {

// Anything the program buffered for standard error goes out first, to the
// real one.  A closed standard error stays closed, and when /dev/null cannot
// be opened nothing is muted.
MutedStderr::MutedStderr() {
  std::fflush(stderr);
  if (::fcntl(STDERR_FILENO, F_GETFD) == -1) return;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0 && ::dup2(null, STDERR_FILENO) < 0) {
    ::close(saved_);
    saved_ = -1;
  }
  ::close(null);
}

MutedStderr::~MutedStderr() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

}  // namespace zerath
