// Text on the graphics screen, drawn pixel by pixel from the built-in font.
#include "display/text.h"

#include <cstddef>
#include <limits>

#include "display/font.h"

namespace zerath {

namespace {

constexpr int kAdvance = 8;
constexpr int kMediumShade = 177;
// Start columns whose cell can be passed to the raster without overflow.
constexpr int64_t kLowestColumn = std::numeric_limits<int>::min() / 2;
constexpr int64_t kHighestColumn = std::numeric_limits<int>::max() / 2;

// One character cell with its top-left pixel at (sx, sy), column by column
// and top to bottom within a column; only ink is set, so whatever lies under
// the text shows through.
void drawGlyph(Raster& raster, int sx, int sy, int code, int colour) {
  for (int k = 0; k < kGlyphWidth; ++k)
    for (int j = 0; j < kGlyphHeight; ++j)
      if (glyphInk(code, j, k)) raster.putPixel(sx + k, sy + j, colour);
  // The medium shade repeats its second column in the gap column, so that a
  // run of shades makes one seamless band.
  if (code == kMediumShade)
    for (int j = 0; j < kGlyphHeight; ++j)
      if (glyphInk(code, j, 1)) raster.putPixel(sx + kGlyphWidth, sy + j, colour);
}

}  // namespace

void drawText(Raster& raster, int16_t x, int16_t y, std::string_view text) {
  const int colour = raster.getColor();
  // (x, y) is the top-left pixel of the first cell.  Positions are kept in
  // 64 bits so that no text length can overflow them.
  int64_t sx = x;
  const int sy = y;
  for (const char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    // A cell beyond the range of pixel coordinates could not be seen anyway.
    if (sx >= kLowestColumn && sx <= kHighestColumn)
      drawGlyph(raster, static_cast<int>(sx), sy, code, colour);
    sx += kAdvance;
  }
}

}  // namespace zerath
