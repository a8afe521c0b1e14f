#pragma once
// Where the screen lies as seen from the radiant.
#include "meteors/options.h"

namespace zerath {

struct RadiantGeometry {
  double angle_min = 0, angle_max = 0;  // radians, meteor frame
  double dist_min = 0, dist_max = 0;    // pixels
  bool operator==(const RadiantGeometry&) const = default;
};

// Rewrites options.radx/rady from option units into the radiant's position
// in pixels (meteor frame, y up) and fills the geometry.
void deriveRadiantGeometry(Options& options, RadiantGeometry& geometry);

}  // namespace zerath
