#pragma once
// The console of a class: where the program clears it, the addresses where
// participants join are written again, so that they stay in sight.
#include <string>
#include <vector>

#include "platform/console.h"

namespace zerath::classroom {

class SignedConsole : public Console {
 public:
  // reprint: whether a clear wipes the lines (a terminal; a log keeps them).
  SignedConsole(Console& inner, std::vector<std::string> lines, bool reprint)
      : inner_(inner), lines_(std::move(lines)), reprint_(reprint) {}
  void clear() override {
    inner_.clear();
    if (reprint_)
      for (const std::string& line : lines_) inner_.writeLine(line);
  }
  void write(std::string_view text) override { inner_.write(text); }
  std::optional<std::string> readLine() override { return inner_.readLine(); }
  void discardTypeAhead() override { inner_.discardTypeAhead(); }
  void waitKey() override { inner_.waitKey(); }

 private:
  Console& inner_;
  std::vector<std::string> lines_;
  bool reprint_;
};

// The lines the console shows: where to join, or why nobody can.
// Every address carries the room code in its query.
std::vector<std::string> joinLines(const std::vector<std::string>& addresses,
                                   const std::string& roomCode);

}  // namespace zerath::classroom
