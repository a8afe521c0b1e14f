#include "meteors/slow_object.h"

#include <cmath>
#include <numbers>

#include "core/rounding.h"

namespace zerath {

namespace {

constexpr double kPi = std::numbers::pi;

bool onScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

struct Pixel {
  int x, y;
};
Pixel positionAt(const SlowObject& o, int32_t age) {
  return {roundToInt(o.x0 + age * o.step * o.cos_angle),
          roundToInt(o.y0 + age * o.step * o.sin_angle)};
}

// Every 500 hundredths of a second the brightness moves one step up or
// down; a step below 1 fades the object out (it is still drawn this tick).
void brightnessWalk(SlowObject& o, int32_t k, int16_t speed, Random& random) {
  if (k * speed % 500 != 0) return;
  if (random.uniform() < 0.5)
    ++o.brightness;
  else
    --o.brightness;
  if (o.brightness < 1) o.active = false;
  if (o.brightness > 13) o.brightness = 13;
}

}  // namespace

void createSlowObject(SlowObject& o, int16_t speed, Random& random) {
  o.angle = random.uniform() * 2 * kPi;
  o.sin_angle = std::sin(o.angle);
  o.cos_angle = std::cos(o.angle);
  // Enter through the edge the direction leads away from.
  if (random.uniform() < 0.5) {
    o.x0 = static_cast<int16_t>(random.randomBelow(kScreenWidth));
    o.y0 = o.angle < kPi ? 0 : kLastRow;
  } else {
    o.y0 = static_cast<int16_t>(random.randomBelow(kScreenHeight));
    o.x0 = (kPi / 2 <= o.angle && o.angle <= 3 * kPi / 2) ? kLastColumn : 0;
  }
  o.step = speed * 0.05 + random.uniform() * speed / 20;
  o.brightness = static_cast<int16_t>(random.randomBelow(15));
  o.active = true;
}

void drawSlowObject(SlowObject& o, int32_t tick, int16_t speed, Random& random, Raster& raster) {
  const int32_t k = tick - o.start_tick + 1;
  brightnessWalk(o, k, speed, random);
  const Pixel old = positionAt(o, k - 1);
  const Pixel now = positionAt(o, k);
  if (onScreen(old.x, old.y) && (old.x != now.x || old.y != now.y))
    raster.putPixel(old.x, old.y, 0);
  if (!onScreen(now.x, now.y)) {
    o.active = false;
    return;
  }
  raster.putPixel(now.x, now.y, o.brightness < 0 ? 0 : o.brightness);
}

}  // namespace zerath
