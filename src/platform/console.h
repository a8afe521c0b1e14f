#pragma once
// The text console, used before the graphics surface opens and after it
// closes.
#include <optional>
#include <string>
#include <string_view>

namespace zerath {

class Console {
 public:
  virtual ~Console() = default;
  // Clears the screen (only where that means something, such as a terminal).
  virtual void clear() = 0;
  // Writes text as it is, with no line end added.
  virtual void write(std::string_view text) = 0;
  void writeLine(std::string_view text) {
    write(text);
    write("\n");
  }
  // One line without its line end; nothing at the end of input.
  virtual std::optional<std::string> readLine() = 0;
  // Throws away what was typed before a question is asked (an Enter that
  // waited in a terminal while the window had not yet taken the keys), so
  // that only an answer typed after the question answers it.  Input that is
  // no terminal (a file, a pipe) is a prepared answer and is kept.
  virtual void discardTypeAhead() {}
  // Waits for one key (one byte when the input is no terminal); the end of
  // input counts as a key, so nothing ever hangs in a script.
  virtual void waitKey() = 0;
};

}  // namespace zerath
