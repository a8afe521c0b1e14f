#include "display/stars.h"

#include <algorithm>

#include "core/rounding.h"

namespace zerath {

namespace {

constexpr int kMaxStars = static_cast<int>(std::tuple_size_v<StarTable>) - 1;

// The table holds stars 1..300; a count outside that range is held to it so
// that no caller can read or write past the table.
int clampCount(int num_stars) { return std::clamp(num_stars, 0, kMaxStars); }

}  // namespace

// The random values are drawn in the order x, y, u1, u2 for each star, so a
// seed gives the same sky every time; each star is drawn as soon as it exists.
void generateStars(StarTable& stars, int num_stars, Random& random, Raster& raster) {
  const int n = clampCount(num_stars);
  for (int i = 1; i <= n; ++i) {
    Star& s = stars[static_cast<size_t>(i)];
    s.x = static_cast<int16_t>(random.randomBelow(kScreenWidth));
    s.y = static_cast<int16_t>(random.randomBelow(kScreenHeight));
    const double u1 = random.uniform();
    const double u2 = random.uniform();
    s.brightness = static_cast<int16_t>(roundToInt(u1 * u2 * 14));
    drawStar(stars, i, raster);
  }
}

// Faint stars are one pixel; brightness 10..13 adds the radius-1 ring, and
// 14 fills a small disc with the radius-2 ring and the diagonal neighbours.
// Leaves the drawing colour at the star's colour when a ring was drawn.
void drawStar(const StarTable& stars, int i, Raster& raster) {
  if (i < 1 || i > kMaxStars) return;
  const Star& s = stars[static_cast<size_t>(i)];
  const int b = s.brightness;
  const int c = std::min(b + 3, 14);
  raster.putPixel(s.x, s.y, c);
  if (b <= 9) return;
  raster.setColor(c);
  raster.circle(s.x, s.y, 1);
  if (b <= 13) return;
  raster.circle(s.x, s.y, 2);
  raster.putPixel(s.x + 1, s.y + 1, c);
  raster.putPixel(s.x - 1, s.y + 1, c);
  raster.putPixel(s.x + 1, s.y - 1, c);
  raster.putPixel(s.x - 1, s.y - 1, c);
}

void drawAllStars(const StarTable& stars, int num_stars, Raster& raster) {
  const int n = clampCount(num_stars);
  for (int i = 1; i <= n; ++i) drawStar(stars, i, raster);
}

}  // namespace zerath
