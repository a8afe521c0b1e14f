#pragma once
// What must hold for any list of command-line words: the parser rejects it,
// or it leaves every setting in its range and a radiant geometry that
// describes the screen as seen from the radiant.  Shared by the fuzzer and
// by the unit tests that replay what the fuzzer found.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "meteors/radiant.h"
#include "shell/options.h"

namespace zerath::fuzz {

// Empty when every property holds, else the first one that does not.
inline std::string optionsFault(const std::vector<std::string>& line) {
  Options o;
  const ParseOutcome outcome = parseOptionWords(line, o);
  if (outcome == ParseOutcome::Help && std::find(line.begin(), line.end(), "-help") == line.end())
    return "help answered to a line without -help";
  if (outcome != ParseOutcome::Valid) return "";
  if (!(o.speed >= 1 && o.speed <= 3)) return "speed out of range";
  if (!(o.num_stars >= 0 && o.num_stars <= 300)) return "num_stars out of range";
  if (!(o.r >= 1.0 && o.r <= 3.0)) return "r out of range";
  if (!(o.v >= 10 && o.v <= 70)) return "v out of range";
  if (!(o.dur >= 1.0 && o.dur <= 5.0)) return "dur out of range";
  if (!(o.radx >= -100 && o.radx <= 100 && o.rady >= -100 && o.rady <= 100))
    return "radiant out of range";

  RadiantGeometry g;
  deriveRadiantGeometry(o, g);
  const double x = o.radx, y = o.rady;  // pixels now, meteor frame
  const double pi = std::numbers::pi;
  if (!(std::isfinite(g.angle_min) && std::isfinite(g.angle_max) && std::isfinite(g.dist_min) &&
        std::isfinite(g.dist_max)))
    return "geometry not finite";
  if (x >= 0 && x < 640 && y >= 0 && y < 480) {
    if (g.angle_min != 0 || g.angle_max != 2 * pi || g.dist_min != 0 || g.dist_max != 800)
      return "radiant on the screen without the full circle";
    return "";
  }
  if (!(g.angle_min < g.angle_max && g.angle_max - g.angle_min <= pi + 1e-9))
    return "direction range empty or wider than half a turn";
  // The near distance is the distance to the screen rectangle; the far one
  // lies between it and the farthest corner.
  const double dx = std::max({0.0 - x, 0.0, x - 639}), dy = std::max({0.0 - y, 0.0, y - 479});
  const double toScreen = std::hypot(dx, dy);
  const double tolerance = 1e-9 * (1 + toScreen);
  const std::array<std::array<double, 2>, 4> corners{{{0, 0}, {639, 0}, {0, 479}, {639, 479}}};
  double farthest = 0;
  for (const auto& c : corners) farthest = std::max(farthest, std::hypot(c[0] - x, c[1] - y));
  if (std::abs(g.dist_min - toScreen) > tolerance)
    return "dist_min is not the distance to the screen";
  if (!(g.dist_max >= g.dist_min && g.dist_max <= farthest + tolerance))
    return "dist_max beyond the farthest corner or below dist_min";
  // Every corner is seen in a direction inside the range (up to whole turns).
  for (const auto& c : corners) {
    double a = std::atan2(c[1] - y, c[0] - x);
    while (a < g.angle_min - 1e-9) a += 2 * pi;
    if (a > g.angle_max + 1e-9) return "a screen corner outside the direction range";
  }
  return "";
}

}  // namespace zerath::fuzz
