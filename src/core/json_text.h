#pragma once
// JSON text for what the program writes for others to read: the headless
// tool's trace, the class server's answers, the page's score.
#include <string>
#include <string_view>

namespace zerath {

// A JSON string literal: quotes, escapes, and \u00XX for control characters
// and for bytes that are not part of valid UTF-8, so any text gives valid JSON.
std::string jsonString(std::string_view text);
// A JSON number that reads back to the same double; null for NaN and
// infinities, which JSON cannot hold.
std::string jsonNumber(double value);

}  // namespace zerath
