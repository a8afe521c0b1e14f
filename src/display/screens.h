#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/raster.h"
#include "platform/console.h"

namespace zerath {

// The usage text, 17 lines and an empty one, written before the prompt.
extern const std::array<std::string_view, 18> kUsageLines;
constexpr std::string_view kPressAnyKey = "Press any key to continue! ";

// 0: usage text, prompt and key wait on the console; 1: welcome screen;
// 2: instructions screen; any other number draws nothing.
void showScreen(int16_t n, Raster& raster, Console& console);
void drawCredit(Raster& raster);

}  // namespace zerath
