#pragma once
// The raster as 32-bit ARGB pixels, palette applied: what the window's
// texture holds.
#include <array>
#include <cstdint>

#include "platform/raster.h"

namespace zerath {

// The 16 colours as ARGB (alpha opaque), read from the raster's palette.
std::array<uint32_t, kColours> argbPalette(const Raster& raster);

// Writes the 640 x 480 pixels into dst, whose rows are pitchBytes apart.
void rasterToArgb(const Raster& raster, void* dst, int pitchBytes);

}  // namespace zerath
