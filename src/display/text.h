#pragma once
#include <cstdint>
#include <string_view>

#include "core/raster.h"

namespace zerath {

// Draws text in the current colour with the built-in font, (x, y) the
// top-left pixel of the first character cell; sets only the ink pixels.
void drawText(Raster& raster, int16_t x, int16_t y, std::string_view text);

}  // namespace zerath
