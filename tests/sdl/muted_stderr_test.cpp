#include "platform/sdl/muted_stderr.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace zerath {
namespace {

// Standard error is pointed at a temporary file for the test; whatever
// reached it is read back.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(STDERR_FILENO);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::fclose(file_);
  }
  std::string text() {
    std::fflush(stderr);
    std::string all;
    char buffer[256];
    for (ssize_t n;
         (n = pread(fileno(file_), buffer, sizeof buffer, static_cast<off_t>(all.size()))) > 0;)
      all.append(buffer, static_cast<size_t>(n));
    return all;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

// Straight to the descriptor, as a library does.
void say(const char* text) {
  const ssize_t ignored = write(STDERR_FILENO, text, std::char_traits<char>::length(text));
  (void)ignored;
}

TEST(MutedStderr, SilencesOnlyItsScopeAndKeepsWhatCameBefore) {
  StderrCapture capture;
  std::fputs("before ", stderr);  // buffered by the program, still its own
  {
    MutedStderr quiet;
    say("library noise\n");
    std::fputs("more noise\n", stderr);
  }
  say("after");
  EXPECT_EQ(capture.text(), "before after");
}

TEST(MutedStderr, LeavesAClosedStandardErrorClosed) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  close(STDERR_FILENO);
  { MutedStderr quiet; }
  const bool reopened = fcntl(STDERR_FILENO, F_GETFD) != -1;
  dup2(saved, STDERR_FILENO);
  close(saved);
  EXPECT_FALSE(reopened);
}

}  // namespace
}  // namespace zerath
