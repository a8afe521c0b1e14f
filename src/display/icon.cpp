#include "display/icon.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/raster.h"
#include "display/text.h"

namespace zerath::icon {

namespace {

// Colour numbers of the icon: the sky, a ramp of the train from faint to
// bright, and white for the head, the stars and the letter.
constexpr int kSky = 0;
constexpr int kTrainFaint = 1;
constexpr int kTrainBright = 13;
constexpr int kStarDim = 14;
constexpr int kWhite = 15;

// A deep blue sky, a train that warms from the sky's blue to pale yellow.
void setPalette(Raster& raster) {
  raster.setRgbPalette(kSky, 2, 4, 14);
  for (int c = kTrainFaint; c <= kTrainBright; ++c) {
    const double t = double(c) / kTrainBright;
    raster.setRgbPalette(c, int(std::lround(2 + 61 * t)), int(std::lround(4 + 57 * t)),
                         int(std::lround(14 + 30 * t)));
  }
  raster.setRgbPalette(kStarDim, 40, 42, 50);
  raster.setRgbPalette(kWhite, 63, 63, 63);
  for (int c = 0; c < kColours; ++c) raster.setPalette(c, c);
}

struct Point {
  double x, y;  // in units of the icon's size, 0..1 from the top left
};

// Stars where neither the meteor nor the letter lies.
constexpr Point kStars[] = {{0.12, 0.10}, {0.42, 0.08}, {0.74, 0.50}, {0.22, 0.38},
                            {0.08, 0.62}, {0.56, 0.70}, {0.92, 0.30}, {0.34, 0.90}};
// The meteor flies from the upper right to the lower left.
constexpr Point kTrainStart = {0.92, 0.06};
constexpr Point kHead = {0.30, 0.66};

int px(double unit, int size) { return int(std::lround(unit * (size - 1))); }

void fillDisc(Raster& raster, int cx, int cy, int radius, int colour) {
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x)
      if (x * x + y * y <= radius * radius) raster.putPixel(cx + x, cy + y, colour);
}

void drawStars(Raster& raster, int size) {
  const int arm = size / 64;  // a cross from 64 pixels on
  for (size_t i = 0; i < std::size(kStars); ++i) {
    const int x = px(kStars[i].x, size), y = px(kStars[i].y, size);
    const int colour = i % 2 ? kWhite : kStarDim;
    raster.putPixel(x, y, colour);
    for (int d = 1; d <= arm; ++d) {
      raster.putPixel(x - d, y, colour);
      raster.putPixel(x + d, y, colour);
      raster.putPixel(x, y - d, colour);
      raster.putPixel(x, y + d, colour);
    }
  }
}

// The train as a wedge that widens and brightens towards the head: every
// pixel within the wedge takes the colour of its distance along the path.
void drawMeteor(Raster& raster, int size) {
  const double x0 = kTrainStart.x * (size - 1), y0 = kTrainStart.y * (size - 1);
  const double x1 = kHead.x * (size - 1), y1 = kHead.y * (size - 1);
  const double dx = x1 - x0, dy = y1 - y0, lengthSquared = dx * dx + dy * dy;
  const double widest = 0.5 + size / 24.0;  // half the width at the head
  constexpr int kSteps = kTrainBright - kTrainFaint + 1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double t = ((x - x0) * dx + (y - y0) * dy) / lengthSquared;
      if (t < 0 || t > 1) continue;
      const double across = std::abs((x - x0) * dy - (y - y0) * dx) / std::sqrt(lengthSquared);
      if (across > 0.5 + (widest - 0.5) * t) continue;
      raster.putPixel(x, y, kTrainFaint + std::min(kSteps - 1, int(t * kSteps)));
    }
  }
  fillDisc(raster, int(std::lround(x1)), int(std::lround(y1)), std::max(1, size / 18), kWhite);
}

// The letter z from the built-in font, each of its pixels a square block,
// in the lower right corner; below 32 pixels it would be unreadable.
void drawLetter(Raster& raster, int size) {
  const int block = size / 32;
  if (block < 1) return;
  constexpr int kScratchX = 600, kScratchY = 460;  // outside every icon
  raster.setColor(kWhite);
  drawText(raster, kScratchX, kScratchY, "z");
  const int left = size - 9 * block, top = size - 10 * block;
  for (int gy = 0; gy < 8; ++gy)
    for (int gx = 0; gx < 8; ++gx)
      if (raster.getPixel(kScratchX + gx, kScratchY + gy) == kWhite)
        for (int dy = 0; dy < block; ++dy)
          for (int dx = 0; dx < block; ++dx)
            raster.putPixel(left + gx * block + dx, top + gy * block + dy, kWhite);
}

// The sky is a tile with rounded corners on a transparent ground, so that
// the icon sits on any panel or menu like the icons around it.  Its edge
// is smoothed: a pixel's opacity is the part of it that lies in the tile,
// counted on a grid of kEdgeSamples x kEdgeSamples points.
constexpr int kEdgeSamples = 4;

bool inTile(double x, double y, int size) {
  const double radius = size * 0.22;
  const double cx = std::clamp(x, radius, size - radius), cy = std::clamp(y, radius, size - radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

uint8_t tileCover(int x, int y, int size) {
  int inside = 0;
  for (int sy = 0; sy < kEdgeSamples; ++sy)
    for (int sx = 0; sx < kEdgeSamples; ++sx)
      inside += inTile(x + (sx + 0.5) / kEdgeSamples, y + (sy + 0.5) / kEdgeSamples, size);
  return static_cast<uint8_t>((inside * 255 + kEdgeSamples * kEdgeSamples / 2) /
                              (kEdgeSamples * kEdgeSamples));
}

}  // namespace

std::vector<uint8_t> drawIcon(int size) {
  if (size < kSmallest || size > kLargest) throw std::invalid_argument("icon size out of range");
  Raster raster;
  setPalette(raster);
  raster.clearViewPort();
  drawStars(raster, size);
  drawMeteor(raster, size);
  drawLetter(raster, size);
  std::vector<uint8_t> all;
  raster.toRgb(all);
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint8_t* from = &all[(static_cast<size_t>(y) * kScreenWidth + x) * 3];
      uint8_t* to = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      std::copy_n(from, 3, to);
      to[3] = tileCover(x, y, size);
    }
  }
  return rgba;
}

}  // namespace zerath::icon
