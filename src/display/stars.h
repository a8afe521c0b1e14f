#pragma once
#include <array>
#include <cstdint>

#include "core/random.h"
#include "core/raster.h"

namespace zerath {

struct Star {
  int16_t x = 0;           // screen column
  int16_t y = 0;           // screen row (y down)
  int16_t brightness = 0;  // 0..14
};

// Stars numbered 1..300; entry 0 is unused.
using StarTable = std::array<Star, 301>;

void generateStars(StarTable& stars, int num_stars, Random& random, Raster& raster);
void drawStar(const StarTable& stars, int i, Raster& raster);
// Stars 1..num_stars in order, as the dialogues redraw them after a clear.
void drawAllStars(const StarTable& stars, int num_stars, Raster& raster);

}  // namespace zerath
