#pragma once
// The fixed random seed that tests give the window (ZERATH_SEED) and the
// page (?seed=): a decimal number from 0 to 2^64 - 1, digits only, no sign,
// no blanks.  Anything else is refused, so that a mistyped seed never
// passes silently for a random one.
#include <cstdint>
#include <string_view>

namespace zerath {

inline bool parseSeedText(std::string_view text, uint64_t& seed) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  seed = value;
  return true;
}

}  // namespace zerath
