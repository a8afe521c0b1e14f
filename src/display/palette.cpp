#include "display/palette.h"

#include "core/rounding.h"

namespace zerath {

void setSolidFill(Raster& raster, int colour) {
  raster.setFillPattern({255, 255, 255, 255, 255, 255, 255, 255}, colour);
}

// Colour numbers become brightness levels: entry i is the grey
// round(i * i / 4) for 0..14, and 15 is full white rather than the 56 the
// formula would give, so that text stands out.
void loadGreyPalette(Raster& raster) {
  for (int i = 0; i <= 14; ++i) {
    const int grey = roundToInt(i * i / 4.0);
    raster.setRgbPalette(i, grey, grey, grey);
    raster.setPalette(i, i);
  }
  raster.setRgbPalette(15, 63, 63, 63);
  raster.setPalette(15, 15);
  setSolidFill(raster);
}

// The flash recolours the whole sky through entry 0, without redrawing.
void flashOn(Raster& raster, bool& sky_flash) {
  if (sky_flash) return;
  raster.setRgbPalette(0, 2, 2, 2);
  sky_flash = true;
}

void flashOff(Raster& raster, bool& sky_flash) {
  if (!sky_flash) return;
  raster.setRgbPalette(0, 0, 0, 0);
  sky_flash = false;
}

}  // namespace zerath
