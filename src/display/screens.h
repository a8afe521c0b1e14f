#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/raster.h"
#include "platform/console.h"
#include "platform/display.h"

namespace zerath {

// The usage text, 17 lines and an empty one, written before the prompt.
extern const std::array<std::string_view, 18> kUsageLines;
constexpr std::string_view kPressAnyKey = "Press any key to continue! ";

// The fixed screens by their numbers.
enum class Screen : int16_t {
  // The usage text, prompt and key wait on the console.
  Usage = 0,
  Welcome = 1,
  Instructions = 2,
};

// Shows the screen; a number that names none draws nothing.
void showScreen(Screen screen, Raster& raster, Console& console);
void drawCredit(Raster& raster);
// Says the screen's lines in words (Display::say), as they are drawn.
void sayScreen(Screen screen, Display& display);

}  // namespace zerath
