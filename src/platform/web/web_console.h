#pragma once
// The text console on the page: the #console element and its input line.
#include "platform/console.h"

namespace zerath {

class WebConsole : public Console {
 public:
  void clear() override;
  void write(std::string_view text) override;
  // A line typed on the page console.  While the page goes away the page
  // answers at once with the name under which it keeps the results, and
  // then with the end of input.
  std::optional<std::string> readLine() override;
  void waitKey() override;
};

}  // namespace zerath
