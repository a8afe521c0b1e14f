#pragma once
// Pieces shared by the dialogues between runs.
#include <cstdint>
#include <string_view>

#include "engine/world.h"

namespace zerath {

// Every dialogue text sits at column 20, in white.
void drawDialogueText(World& world, int16_t y, std::string_view text);
// A cleared screen with the whole star field, as every run starts.
void redrawSky(World& world);
// Stores the accepted estimate of entry `index` (from 1) with its relative
// error; the entry is complete from now on, and the observer is handed the
// results block as it would be written now.  testCount must already count
// the entry.  typed is the text as typed, kept for the detailed record.
void recordEstimate(World& world, int index, double estimated, std::string_view typed = {});
// Accepted estimates: at least 0 and below 1000.
bool isValidEstimate(double value);

}  // namespace zerath
