#include "platform/sdl/argb_frame.h"

namespace zerath {

// Looked up once per frame, so a palette change costs no more than any
// other frame.
std::array<uint32_t, kColours> argbPalette(const Raster& raster) {
  std::array<uint32_t, kColours> argb{};
  for (int c = 0; c < kColours; ++c) {
    const Rgb6 rgb = raster.shownColour(c);
    argb[static_cast<size_t>(c)] = 0xff000000u | uint32_t{to8Bit(rgb.red)} << 16 |
                                   uint32_t{to8Bit(rgb.green)} << 8 | uint32_t{to8Bit(rgb.blue)};
  }
  return argb;
}

}  // namespace zerath
