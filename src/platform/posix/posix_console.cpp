#include "platform/posix/posix_console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/files.h"
#include "platform/posix/quit_signal.h"

namespace zerath {

namespace {

enum class ReadResult { Byte, End };

// One byte from fd.  Read errors count as the end of input, and so does a
// quit signal that interrupts the read: the user asked to stop, and nothing
// may hang waiting for a key that will not come.
ReadResult readByte(int fd, char& byte) {
  for (;;) {
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return ReadResult::Byte;
    if (n < 0 && errno == EINTR && !quitSignalled()) continue;
    return ReadResult::End;
  }
}

// Puts a terminal into non-canonical, no-echo mode for one key and restores
// its settings when it goes out of scope.
class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

}  // namespace

void PosixConsole::clear() {
  // A file or pipe gets no escape codes: they would only litter a log.
  if (isatty(out_)) write("\x1b[2J\x1b[H");
  showsText_ = false;
}

void PosixConsole::write(std::string_view text) {
  std::string ignored;  // the console is gone; there is no one left to tell
  writeAll(out_, text, ignored);
  if (!text.empty()) showsText_ = true;
}

// Reads byte by byte, so that nothing beyond the line is taken from the
// input and a later waitKey still finds its key.
std::optional<std::string> PosixConsole::readLine() {
  std::string line;
  char byte = 0;
  bool any = false;
  while (readByte(in_, byte) == ReadResult::Byte) {
    any = true;
    if (byte == '\n') return line;
    if (byte != '\r') line += byte;
  }
  if (!any) return std::nullopt;
  return line;  // the last line of an input without a final line end
}

void PosixConsole::discardTypeAhead() {
  if (isatty(in_)) tcflush(in_, TCIFLUSH);
}

// On a terminal one key press is enough (no Enter); elsewhere one byte.
void PosixConsole::waitKey() {
  RawTerminal raw(in_);  // does nothing when the input is no terminal
  char byte = 0;
  readByte(in_, byte);
}

bool PosixConsole::waitKeyFor(int millis) {
  RawTerminal raw(in_);
  pollfd wanted{in_, POLLIN, 0};
  // A signal ends the wait as it ends a key wait: the user asked to stop.
  if (::poll(&wanted, 1, millis) != 1 || (wanted.revents & POLLIN) == 0) return false;
  char byte = 0;
  return readByte(in_, byte) == ReadResult::Byte;
}

}  // namespace zerath
