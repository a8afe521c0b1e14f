/*
 * Hashes a text byte by byte and prints the result behind the scheme's name.
 */
#include "core/digest.h"

#include <cstdint>
#include <cstdio>

namespace zerath {

std::string textDigest(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : text) {
    // Without the cast, a signed char from 0x80 up would sign-extend into the high bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("fnv1a64:") + hex;
}

}  // namespace zerath
