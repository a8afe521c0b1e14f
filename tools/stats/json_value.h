#pragma once
// A small JSON reader for the detailed records: objects, arrays, strings,
// numbers, true, false and null.  Nothing beyond what one line can hold.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerath::stats {

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue, std::less<>> members;

  // The member of an object, or null when it is missing or this is no object.
  const JsonValue* find(std::string_view name) const;
  std::optional<double> numberAt(std::string_view name) const;
  std::optional<std::string> textAt(std::string_view name) const;
};

// The value of the whole text (blanks around it allowed); nothing when it
// is not JSON or nests deeper than a record does.
std::optional<JsonValue> parseJson(std::string_view text);

}  // namespace zerath::stats
