#include "meteors/meteor_path.h"

#include <cmath>

#include "core/rounding.h"

namespace zerath {

bool insideMarginBox(double X, double Y, double pixels_per_tick) {
  // The margin is the head's step, whichever way it points along the path:
  // a negative step (a start point behind an on-screen radiant) would
  // otherwise widen the box beyond the screen.
  const double p = std::fabs(pixels_per_tick);
  return p + 1 < X && X < kLastColumn - p && p + 1 < Y && Y < kLastRow - p;
}

bool tryRadiantPath(Meteor& m, const Options& o, const RadiantGeometry& g, Random& random) {
  m.angle = g.angle_min + random.uniform() * (g.angle_max - g.angle_min);
  m.sin_angle = std::sin(m.angle);
  m.cos_angle = std::cos(m.angle);
  // The duration is subtracted as a number of pixels, so short paths can
  // start just before the near edge of the screen.
  const double L =
      (g.dist_min - m.duration) + random.uniform() * (g.dist_max - g.dist_min + m.duration);
  m.pixels_per_tick = L / 10000 * o.v * o.speed;
  // Rounded first; for every radiant allowed the result is within a few
  // thousand pixels, far inside 16 bits.
  m.x = static_cast<int16_t>(roundToInt(o.radx + L * m.cos_angle));
  m.y = static_cast<int16_t>(roundToInt(o.rady + L * m.sin_angle));
  const double ex = m.x + m.pixels_per_tick * m.duration * m.cos_angle;
  const double ey = m.y + m.pixels_per_tick * m.duration * m.sin_angle;
  return insideMarginBox(m.x, m.y, m.pixels_per_tick) || insideMarginBox(ex, ey, m.pixels_per_tick);
}

int16_t atLeastOne(int32_t train_step) {
  return static_cast<int16_t>(train_step == 0 ? 1 : train_step);
}

}  // namespace zerath
