#pragma once
// Pieces shared by the shower and the bright meteors: the path from the
// radiant and the segments the head covers tick by tick.
#include "core/rounding.h"
#include "meteors/meteor.h"

namespace zerath {

// One candidate path away from the radiant (direction, start distance,
// speed, start point); draws two uniforms.  True when the start or the end
// point lies inside the margin box, so the first or the last segment is on
// the screen.
bool tryRadiantPath(Meteor& meteor, const Options& options, const RadiantGeometry& geometry,
                    Random& random);

// True when (X, Y) lies strictly inside the screen less a margin of the
// head's step per tick.
bool insideMarginBox(double X, double Y, double pixels_per_tick);

// A 0 from a train-step formula becomes 1, so the trail still fades.
int16_t atLeastOne(int32_t train_step);

// Segment e of the path, from P(e - 1) to P(e), with rounded ends in the
// meteor frame.  Visible when all four values lie on the screen; such a
// segment is never clipped, only drawn whole or skipped.
struct Segment {
  int x1, y1, x2, y2;
  bool visible;
};
// Inline: a meteor asks for a segment for every colour step it paints.
inline Segment pathSegment(const Meteor& m, int e) {
  const double step = m.pixels_per_tick;
  Segment s;
  s.x1 = roundToInt(m.x + (e - 1) * step * m.cos_angle);
  s.y1 = roundToInt(m.y + (e - 1) * step * m.sin_angle);
  s.x2 = roundToInt(m.x + e * step * m.cos_angle);
  s.y2 = roundToInt(m.y + e * step * m.sin_angle);
  s.visible = s.x1 >= 0 && s.x1 <= kLastColumn && s.x2 >= 0 && s.x2 <= kLastColumn && s.y1 >= 0 &&
              s.y1 <= kLastRow && s.y2 >= 0 && s.y2 <= kLastRow;
  return s;
}

// Draws the segment flipped to screen rows, shifted down by `rows`.
inline void drawSegment(Raster& raster, const Segment& s, int rows = 0) {
  // The meteor frame has y up; screen rows count down from the top.
  raster.line(s.x1, kLastRow - s.y1 + rows, s.x2, kLastRow - s.y2 + rows);
}

}  // namespace zerath
