#pragma once
// A short digest of a text, to name a results block from the detailed
// record written beside it.  Not a security measure: it only has to tell
// apart the blocks of one observer.
#include <string>
#include <string_view>

namespace zerath {

// "fnv1a64:" and 16 lower-case hexadecimal digits of the FNV-1a hash.
std::string textDigest(std::string_view text);

}  // namespace zerath
