#pragma once
// A QR code of a short text, as modules the raster draws.
#include <string>
#include <vector>

#include "core/raster.h"

namespace zerath::classroom {

struct QrCode {
  int width = 0;           // modules per side; 0 when the text did not fit
  std::vector<bool> dark;  // width * width, row by row
  bool at(int x, int y) const { return dark[static_cast<size_t>(y * width + x)]; }
};

QrCode makeQrCode(const std::string& text);
// The size in pixels that drawQrCode covers: the code and its quiet zone.
int qrPixels(const QrCode& code, int scale);
// Draws the code with its top-left corner (quiet zone included) at (x, y):
// dark modules in colour 0 on a light square, as readers expect.
void drawQrCode(Raster& raster, const QrCode& code, int x, int y, int scale, int lightColour);

}  // namespace zerath::classroom
