#include "class/room/json_text.h"

#include <cstdio>

namespace zerath::classroom {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string jsonError(std::string_view text) { return "{\"error\":" + jsonString(text) + "}"; }

}  // namespace zerath::classroom
