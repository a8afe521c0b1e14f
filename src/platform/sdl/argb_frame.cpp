#include "platform/sdl/argb_frame.h"

#include <cstring>

namespace zerath {

std::array<uint32_t, kColours> argbPalette(const Raster& raster) {
  std::array<uint32_t, kColours> argb{};
  for (int c = 0; c < kColours; ++c) {
    const Rgb6 rgb = raster.shownColour(c);
    argb[static_cast<size_t>(c)] = 0xff000000u | uint32_t{to8Bit(rgb.red)} << 16 |
                                   uint32_t{to8Bit(rgb.green)} << 8 | uint32_t{to8Bit(rgb.blue)};
  }
  return argb;
}

// The palette is looked up once per frame, so a palette change costs no
// more than any other frame.
void rasterToArgb(const Raster& raster, void* dst, int pitchBytes) {
  const auto lut = argbPalette(raster);
  const auto& pixels = raster.pixels();
  auto* rowBytes = static_cast<unsigned char*>(dst);
  std::array<uint32_t, kScreenWidth> row{};
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* src = pixels.data() + static_cast<size_t>(y) * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) row[static_cast<size_t>(x)] = lut[src[x] & 15];
    std::memcpy(rowBytes + static_cast<ptrdiff_t>(y) * pitchBytes, row.data(), sizeof row);
  }
}

}  // namespace zerath
