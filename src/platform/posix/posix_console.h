#pragma once
// The text console on file descriptors (standard input and output by default).
#include "platform/console.h"

namespace zerath {

class PosixConsole : public Console {
 public:
  explicit PosixConsole(int inFd = 0, int outFd = 1) : in_(inFd), out_(outFd) {}
  void clear() override;
  void write(std::string_view text) override;
  std::optional<std::string> readLine() override;
  void discardTypeAhead() override;
  void waitKey() override;

  // Waits for one key as waitKey does, for at most `millis`; false when
  // none came in that time (or the input ended).
  bool waitKeyFor(int millis);
  // Whether text was written since the screen was last cleared: there is
  // something on it to read.
  bool showsText() const { return showsText_; }

 private:
  int in_, out_;
  bool showsText_ = false;
};

}  // namespace zerath
