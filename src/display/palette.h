#pragma once
#include "core/raster.h"

namespace zerath {

// The 16-level grey ramp (entry 15 full white) and the solid fill in colour 0.
void loadGreyPalette(Raster& raster);
// The all-ones 8x8 pattern that every bar fills with, in the given colour.
void setSolidFill(Raster& raster, int colour = 0);
// The sky flash on palette entry 0; each does nothing when already in that state.
void flashOn(Raster& raster, bool& sky_flash);
void flashOff(Raster& raster, bool& sky_flash);

}  // namespace zerath
