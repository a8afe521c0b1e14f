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

 private:
  int in_, out_;
};

}  // namespace zerath
