#pragma once
// A small, strict JSON reader for texts this program wrote itself or was
// handed by a peer: objects, arrays, strings, numbers, true, false, null.
// Numbers keep their text, so that a caller reads them back exactly (a
// double to its last bit, a 64-bit integer written as a decimal string).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerath {

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  // A number's text as written, or a string's decoded content.
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue, std::less<>> members;

  // The member of an object; null when it is missing or this is no object.
  const JsonValue* find(std::string_view name) const;
};

// The value of the whole text (blanks around it allowed); nothing when it
// is not JSON, repeats a member name or nests deeper than maxDepth.
std::optional<JsonValue> readJson(std::string_view text, int maxDepth = 8);

// A number's value: the double nearest to its text.
double jsonDouble(const JsonValue& number);

}  // namespace zerath
