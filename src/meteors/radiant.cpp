#include "meteors/radiant.h"

#include <cmath>
#include <numbers>

#include "core/raster.h"

namespace zerath {

namespace {

constexpr double kPi = std::numbers::pi;

// atan(num / den) for a radiant straight below or above a screen corner,
// where den is 0: the direction is then vertical, and `vertical` is the
// value the formula tends to (pi/2 below the screen, 3pi/2 above it, once
// the case's offset is added by the caller).
double atanOfQuotient(double num, double den, double vertical) {
  if (den == 0) return vertical;
  return std::atan(num / den);
}

void fillOutside(double X, double Y, RadiantGeometry& g) {
  const bool left = X<0, right = X> kLastColumn;
  const bool below = Y<0, above = Y> kLastRow;
  if (below && left) {
    g.angle_min = std::atan(Y / (X - kLastColumn));
    g.angle_max = std::atan((Y - kLastRow) / X);
    g.dist_min = std::sqrt(X * X + Y * Y);
    g.dist_max = std::sqrt((X - kLastColumn) * (X - kLastColumn) + (Y - kLastRow) * (Y - kLastRow));
  } else if (above && left) {
    g.angle_min = std::atan(Y / X);
    g.angle_max = std::atan((Y - kLastRow) / (X - kLastColumn));
    g.dist_min = std::sqrt(X * X + (Y - kLastRow) * (Y - kLastRow));
    g.dist_max = std::sqrt((X - kLastColumn) * (X - kLastColumn) + Y * Y);
  } else if (left) {
    g.angle_min = std::atan(Y / X);
    g.angle_max = std::atan((Y - kLastRow) / X);
    g.dist_min = -X;
    g.dist_max = kLastColumn - X;
  } else if (below && !right) {
    // X = 639 puts corner (639, 0) straight above: pi/2.
    g.angle_min = atanOfQuotient(Y, X - kLastColumn, kPi / 2);
    // X = 0 puts corner (0, 0) straight above: pi/2 after adding pi.
    g.angle_max = atanOfQuotient(Y, X, -kPi / 2) + kPi;
    g.dist_min = -Y;
    g.dist_max = kLastRow - Y;
  } else if (above && !right) {
    // X = 0 puts corner (0, 479) straight below: 3pi/2 after adding pi.
    g.angle_min = atanOfQuotient(Y - kLastRow, X, kPi / 2) + kPi;
    // X = 639 puts corner (639, 479) straight below: 3pi/2 after adding 2pi.
    g.angle_max = atanOfQuotient(Y - kLastRow, X - kLastColumn, -kPi / 2) + 2 * kPi;
    g.dist_min = Y - kLastRow;
    g.dist_max = Y;
  } else if (below) {  // and right
    g.angle_min = std::atan((Y - kLastRow) / (X - kLastColumn)) + kPi;
    g.angle_max = std::atan(Y / X) + kPi;
    g.dist_min = std::sqrt((X - kLastColumn) * (X - kLastColumn) + Y * Y);
    g.dist_max = std::sqrt(X * X + (Y - kLastRow) * (Y - kLastRow));
  } else if (above) {  // and right
    g.angle_min = std::atan((Y - kLastRow) / X) + kPi;
    g.angle_max = std::atan(Y / (X - kLastColumn)) + kPi;
    g.dist_min = std::sqrt((X - kLastColumn) * (X - kLastColumn) + (Y - kLastRow) * (Y - kLastRow));
    g.dist_max = std::sqrt(X * X + Y * Y);
  } else {  // right, 0 <= Y <= 479
    g.angle_min = std::atan((Y - kLastRow) / (X - kLastColumn)) + kPi;
    g.angle_max = std::atan(Y / (X - kLastColumn)) + kPi;
    g.dist_min = X - kLastColumn;
    g.dist_max = X;
  }
}

}  // namespace

void deriveRadiantGeometry(Options& options, RadiantGeometry& geometry) {
  const double X = options.radx * 10 + 320;
  const double Y = options.rady * 10 + 240;
  options.radx = X;
  options.rady = Y;
  if (X >= 0 && X < kScreenWidth && Y >= 0 && Y < kScreenHeight) {
    // On the screen meteors may leave in every direction, and no point of
    // the screen is further away than its diagonal.
    const double diagonalSquared = kScreenWidth * kScreenWidth + kScreenHeight * kScreenHeight;
    geometry = {0, 2 * kPi, 0, std::sqrt(diagonalSquared)};
    return;
  }
  fillOutside(X, Y, geometry);
}

}  // namespace zerath
