#pragma once
// A run's description as one line of JSON, for those who follow the program
// elsewhere (a class's server passes it on, a page draws the run from it).
// 64-bit integers are decimal strings, since JavaScript numbers cannot hold
// them; reals have 17 significant digits, so they read back to the bit.
#include <optional>
#include <string>
#include <string_view>

#include "engine/audience.h"

namespace zerath {

// One line of JSON, without a newline.
std::string runStartJson(const RunStart& start);
// The description back from such a text; nothing when the text is not one
// or describes a run the program could not make.
std::optional<RunStart> parseRunStart(std::string_view text);

}  // namespace zerath
