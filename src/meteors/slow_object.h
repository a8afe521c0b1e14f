#pragma once
// Slowly drifting points of light.  Screen coordinates, y down.
#include <cstdint>

#include "core/random.h"
#include "core/raster.h"

namespace zerath {

struct SlowObject {
  int16_t x0 = 0;
  int16_t y0 = 0;
  double angle = 0;
  double sin_angle = 0;
  double cos_angle = 0;
  int16_t brightness = 0;
  double step = 0;
  int32_t start_tick = 0;
  bool active = false;
};

void createSlowObject(SlowObject& object, int16_t speed, Random& random);
void drawSlowObject(SlowObject& object, int32_t tick, int16_t speed, Random& random,
                    Raster& raster);

}  // namespace zerath
