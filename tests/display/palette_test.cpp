/*
 * Checks the grey palette and the flash of colour 0 through a real Raster, reading results back
 * with shownColour, getPixel and version. The flash state is a bool owned by the caller, which
 * flashOn and flashOff take along with the raster and keep up to date.
 */
#include "display/palette.h"

#include <gtest/gtest.h>

namespace zerath {
namespace {

Rgb6 grey(uint8_t v) { return {v, v, v}; }

TEST(Palette, GreyRampTable) {
  // Up to 14 each level is c * c / 4 rounded down, for example 13 * 13 / 4 = 42; 15 is the full 63
  // instead of 56.
  const uint8_t expected[16] = {0, 0, 1, 2, 4, 6, 9, 12, 16, 20, 25, 30, 36, 42, 49, 63};
  Raster r;
  loadGreyPalette(r);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(r.shownColour(c), grey(expected[c])) << "colour " << c;
  EXPECT_EQ(r.shownColour(1), r.shownColour(0));
}

TEST(Palette, LoadSetsSolidFillInColourZero) {
  Raster r;
  r.putPixel(3, 3, 15);
  r.setFillPattern({}, 9);
  loadGreyPalette(r);
  // The bar must take the fill colour, not this drawing colour, or the pixel would read 15.
  r.setColor(15);
  r.bar(0, 0, 7, 7);
  EXPECT_EQ(r.getPixel(3, 3), 0);
  // A solid fill covers every pixel of the bar, whatever the pattern row.
  r.putPixel(1, 2, 5);
  r.putPixel(6, 7, 5);
  r.bar(0, 0, 7, 7);
  EXPECT_EQ(r.getPixel(1, 2), 0);
  EXPECT_EQ(r.getPixel(6, 7), 0);
}

TEST(Palette, FlashOnAndOffAreIdempotent) {
  Raster r;
  loadGreyPalette(r);
  bool flash = false;
  flashOff(r, flash);
  EXPECT_FALSE(flash);
  EXPECT_EQ(r.shownColour(0), grey(0));
  for (int i = 0; i < 2; ++i) {
    // Taken anew in each pass: the first call may change the version, the second must not.
    const uint64_t v = r.version();
    flashOn(r, flash);
    EXPECT_TRUE(flash);
    EXPECT_EQ(r.shownColour(0), grey(2));
    if (i == 1) {
      EXPECT_EQ(r.version(), v) << "second flashOn touched the palette";
    }
  }
  for (int i = 0; i < 2; ++i) {
    const uint64_t v = r.version();
    flashOff(r, flash);
    EXPECT_FALSE(flash);
    EXPECT_EQ(r.shownColour(0), grey(0));
    if (i == 1) {
      EXPECT_EQ(r.version(), v) << "second flashOff touched the palette";
    }
  }
  EXPECT_EQ(r.shownColour(1), grey(0));  // only entry 0 flashes
}

// The flag decides: with the flag already set, flashOn leaves entry 0 alone.
TEST(Palette, FlashFollowsTheFlagNotThePalette) {
  Raster r;
  bool flash = true;
  flashOn(r, flash);
  EXPECT_EQ(r.shownColour(0), grey(0));
}

}  // namespace
}  // namespace zerath
