#pragma once
// The raster's colours as 32-bit ARGB, palette applied: what the window's
// surface is given, after SDL maps them to its own pixel format.
#include <array>
#include <cstdint>

#include "core/raster.h"

namespace zerath {

// The 16 colours as ARGB (alpha opaque), read from the raster's palette.
std::array<uint32_t, kColours> argbPalette(const Raster& raster);

}  // namespace zerath
