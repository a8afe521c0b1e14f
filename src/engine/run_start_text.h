#pragma once
// A run's description as one line of JSON, for those who follow the program
// elsewhere (a class's server passes it on, a page draws the run from it).
// 64-bit integers are decimal strings, since JavaScript numbers cannot hold
// them; reals have 17 significant digits, so they read back to the bit.
//
//   {"run":R, "kind":"training"|"single"|"continuous",
//    "random_state":[4 x "u64"], "star_state":[4 x "u64"],
//    "options":{"radx","rady" (pixels),"speed","num_stars","r","v","dur",
//               "show_clock","beep"},
//    "geometry":{"angle_min","angle_max","dist_min","dist_max"},
//    "mean_interval", "tick_delay", "idle_delay", "loaded_delay",
//    "next_sporadic_tick", "next_slow_tick", "rate", "first_entry",
//    "minutes", "minute_rates":[...], "profile":[...]}
//
// Members are in that order; a reader takes them in any order and passes
// over members it does not know.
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
