#pragma once
// Pieces shared by the shower and the bright meteors: the path from the
// radiant and the segments the head covers tick by tick.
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
Segment pathSegment(const Meteor& meteor, int e);

// Draws the segment flipped to screen rows, shifted down by `rows`.
void drawSegment(Raster& raster, const Segment& s, int rows = 0);

}  // namespace zerath
