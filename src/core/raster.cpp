#include "core/raster.h"

#include <algorithm>
#include <cstdlib>

namespace zerath {

namespace {

// The standard 16-colour VGA palette, in 6-bit components: what the surface
// shows before the program loads its grey ramp.
// clang-format off
constexpr std::array<Rgb6, kColours> kDefaultPalette = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   // black, blue, green, cyan
    {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},  // red, magenta, brown, light grey
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},  // dark grey, light blue, light green, light cyan
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},  // light red, light magenta, yellow, white
}};
// clang-format on

bool validColour(int c) { return c >= 0 && c < kColours; }

// Wide enough for k * |dy| with coordinates anywhere in the int range.
__extension__ typedef __int128 Wide;

}  // namespace

Raster::Raster() : palette_(kDefaultPalette) {
  for (int c = 0; c < kColours; ++c) colourToEntry_[c] = static_cast<uint8_t>(c);
}

namespace {
static_assert(kScreenWidth % Raster::kTouchWidth == 0 && kScreenWidth / Raster::kTouchWidth <= 64);

// The marks of the pieces that hold columns left to right.
uint64_t touchBits(int left, int right) {
  const int first = left / Raster::kTouchWidth, last = right / Raster::kTouchWidth;
  const uint64_t upToLast = last >= 63 ? ~uint64_t{0} : (uint64_t{1} << (last + 1)) - 1;
  return upToLast & ~((uint64_t{1} << first) - 1);
}
}  // namespace

void Raster::clearViewPort() {
  pixels_.fill(0);
  touched_.fill(touchBits(0, kScreenWidth - 1));
  ++version_;
}

Raster::TouchMarks Raster::takeTouched() {
  TouchMarks marks = touched_;
  touched_.fill(0);
  return marks;
}

// Bresenham along the main axis.  The end points are put in increasing
// main-axis order first, so a line and its reverse set the same pixels (the
// program erases a segment by drawing it again in colour 0).  The cross
// offset at step k is round(k * |d_cross| / |d_main|) with halves rounded up;
// it is computed directly for the first visible step, so a line that starts
// far off the surface costs no more than one that starts on it, and only
// the steps whose main coordinate lies on the surface are walked.
void Raster::line(int x1, int y1, int x2, int y2) {
  // Within a pixel of the edges even a thick line stays on the surface.
  auto inside = [](int x, int y) { return x >= 1 && x < kLastColumn && y >= 1 && y < kLastRow; };
  if (inside(x1, y1) && inside(x2, y2)) {
    lineOnSurface(x1, y1, x2, y2);
    ++version_;
    return;
  }
  const int64_t adx = std::llabs(int64_t{x2} - x1);
  const int64_t ady = std::llabs(int64_t{y2} - y1);
  const bool xMajor = adx >= ady;
  const int half = thickness_ >= 3 ? 1 : 0;

  int64_t m1 = xMajor ? x1 : y1, c1 = xMajor ? y1 : x1;
  int64_t m2 = xMajor ? x2 : y2, c2 = xMajor ? y2 : x2;
  if (m2 < m1) {
    std::swap(m1, m2);
    std::swap(c1, c2);
  }
  const int64_t mainLimit = xMajor ? kScreenWidth : kScreenHeight;
  const int64_t crossLimit = xMajor ? kScreenHeight : kScreenWidth;
  if (m2 < 0 || m1 >= mainLimit) return;
  if (std::max(c1, c2) + half < 0 || std::min(c1, c2) - half >= crossLimit) return;

  const int64_t dMain = m2 - m1;
  const int64_t dCross = xMajor ? ady : adx;
  const int64_t crossStep = c2 >= c1 ? 1 : -1;
  const int64_t kFirst = std::max<int64_t>(0, -m1);
  const int64_t kLast = std::min<int64_t>(dMain, mainLimit - 1 - m1);

  // offset(k) = floor((2 k dCross + dMain) / (2 dMain)); rem is the remainder.
  int64_t offset = 0, rem = 0;
  const int64_t denom = 2 * dMain;
  if (kFirst == 0) {
    rem = dMain;  // the usual line, which starts on the surface
  } else if (dMain > 0) {
    const Wide num = Wide{2} * kFirst * dCross + dMain;
    offset = static_cast<int64_t>(num / denom);
    rem = static_cast<int64_t>(num % denom);
  }
  const int colour = colour_;
  for (int64_t k = kFirst; k <= kLast; ++k) {
    const int64_t m = m1 + k;
    const int64_t c = c1 + crossStep * offset;
    if (c + half >= 0 && c - half < crossLimit) {
      // Here m is on the surface and c within one of it, so both fit an int.
      for (int64_t w = c - half; w <= c + half; ++w) {
        if (xMajor)
          plot(static_cast<int>(m), static_cast<int>(w), colour);
        else
          plot(static_cast<int>(w), static_cast<int>(m), colour);
      }
    }
    rem += 2 * dCross;
    if (rem >= denom) {
      rem -= denom;
      ++offset;
    }
  }
  ++version_;
}

// The walk of line() for a line whose ends lie a pixel inside the edges,
// as most do (a meteor's segments): the same pixels, in 32 bits and
// without a check against the edges for each of them.
void Raster::lineOnSurface(int x1, int y1, int x2, int y2) {
  const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
  int m1 = xMajor ? x1 : y1, c1 = xMajor ? y1 : x1;
  int m2 = xMajor ? x2 : y2, c2 = xMajor ? y2 : x2;
  if (m2 < m1) {
    std::swap(m1, m2);
    std::swap(c1, c2);
  }
  const int dMain = m2 - m1, dCross = std::abs(c2 - c1);
  const int crossStep = c2 >= c1 ? 1 : -1;
  const uint8_t colour = static_cast<uint8_t>(colour_);
  const bool thick = thickness_ >= 3;
  int x = xMajor ? m1 : c1, y = xMajor ? c1 : m1;
  const int mainX = xMajor ? 1 : 0, crossX = xMajor ? 0 : crossStep;
  const int mainY = 1 - mainX, crossY = xMajor ? crossStep : 0;
  for (int k = 0, rem = dMain; k <= dMain; ++k) {
    const size_t at = static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x);
    set(at, x, y, colour);
    if (thick && xMajor) {
      set(at - kScreenWidth, x, y - 1, colour);
      set(at + kScreenWidth, x, y + 1, colour);
    } else if (thick) {
      set(at - 1, x - 1, y, colour);
      set(at + 1, x + 1, y, colour);
    }
    x += mainX;
    y += mainY;
    rem += 2 * dCross;
    if (rem >= 2 * dMain) {
      rem -= 2 * dMain;
      x += crossX;
      y += crossY;
    }
  }
}

// Midpoint circle: starting at (r, 0) and stepping y up while x >= y, each
// point mirrored into all eight octants.  Radius 1 gives the four direct
// neighbours of the centre; radius 2 gives the twelve points (+-2, 0),
// (0, +-2), (+-2, +-1), (+-1, +-2).  The centre itself is never set
// (except for radius 0, which sets only the centre).
void Raster::circle(int x, int y, int radius) {
  if (radius < 0) return;
  const int64_t cx = x, cy = y;
  if (cx + radius < 0 || cx - radius >= kScreenWidth || cy + radius < 0 ||
      cy - radius >= kScreenHeight)
    return;
  const int colour = colour_;
  auto put = [&](int64_t px, int64_t py) {
    if (px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight)
      plot(static_cast<int>(px), static_cast<int>(py), colour);
  };
  int64_t dx = radius, dy = 0, d = 1 - int64_t{radius};
  while (dx >= dy) {
    put(cx + dx, cy + dy);
    put(cx - dx, cy + dy);
    put(cx + dx, cy - dy);
    put(cx - dx, cy - dy);
    put(cx + dy, cy + dx);
    put(cx - dy, cy + dx);
    put(cx + dy, cy - dx);
    put(cx - dy, cy - dx);
    ++dy;
    if (d < 0) {
      d += 2 * dy + 1;
    } else {
      --dx;
      d += 2 * (dy - dx) + 1;
    }
  }
  ++version_;
}

void Raster::putPixel(int x, int y, int colour) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return;
  plot(x, y, colour);
  ++version_;
}

// Set bits of the 8 x 8 pattern take the fill colour, clear bits the
// background colour 0 (the program always passes the all-ones pattern).
void Raster::bar(int x1, int y1, int x2, int y2) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  if (left > right || top > bottom) return;
  const uint64_t marks = touchBits(left, right);
  for (int y = top; y <= bottom; ++y) {
    touched_[static_cast<size_t>(y)] |= marks;
    const uint8_t row = fillPattern_[static_cast<size_t>(y % 8)];
    uint8_t* line = &pixels_[static_cast<size_t>(y) * kScreenWidth];
    for (int x = left; x <= right; ++x)
      line[x] = (row & (0x80 >> (x % 8))) ? static_cast<uint8_t>(fillColour_) : 0;
  }
  ++version_;
}

void Raster::setFillPattern(const std::array<uint8_t, 8>& pattern, int colour) {
  fillPattern_ = pattern;
  fillColour_ = colour & 15;
}

void Raster::setRgbPalette(int entry, int red, int green, int blue) {
  if (!validColour(entry)) return;
  palette_[static_cast<size_t>(entry)] = {static_cast<uint8_t>(red & 63),
                                          static_cast<uint8_t>(green & 63),
                                          static_cast<uint8_t>(blue & 63)};
  ++version_;
}

void Raster::setPalette(int colour, int entry) {
  if (!validColour(colour) || !validColour(entry)) return;
  colourToEntry_[static_cast<size_t>(colour)] = static_cast<uint8_t>(entry);
  ++version_;
}

int Raster::getPixel(int x, int y) const {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
  return pixels_[static_cast<size_t>(y) * kScreenWidth + x];
}

Rgb6 Raster::shownColour(int colour) const {
  return palette_[colourToEntry_[static_cast<size_t>(colour & 15)]];
}

void Raster::toRgb(std::vector<uint8_t>& out) const {
  std::array<std::array<uint8_t, 3>, kColours> shown{};
  for (int c = 0; c < kColours; ++c) {
    const Rgb6 v = shownColour(c);
    shown[static_cast<size_t>(c)] = {to8Bit(v.red), to8Bit(v.green), to8Bit(v.blue)};
  }
  out.resize(pixels_.size() * 3);
  uint8_t* dst = out.data();
  for (const uint8_t p : pixels_) {
    const auto& rgb = shown[p & 15];
    *dst++ = rgb[0];
    *dst++ = rgb[1];
    *dst++ = rgb[2];
  }
}

}  // namespace zerath
