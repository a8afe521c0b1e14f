#pragma once
// A raster that still draws but also keeps every line and palette change,
// with the colour and thickness in force when the line was drawn.
#include <vector>

#include "core/raster.h"
#include "meteors/meteor.h"

namespace zerath::test_support {

struct LineCall {
  int colour, thickness;
  int x1, y1, x2, y2;
  bool operator==(const LineCall&) const = default;
};
struct PaletteCall {
  int entry, red, green, blue;
  bool operator==(const PaletteCall&) const = default;
};

class RecordingRaster : public Raster {
 public:
  std::vector<LineCall> lines;
  std::vector<PaletteCall> palette;
  void line(int x1, int y1, int x2, int y2) override {
    lines.push_back({getColor(), getLineThickness(), x1, y1, x2, y2});
    Raster::line(x1, y1, x2, y2);
  }
  void setRgbPalette(int entry, int red, int green, int blue) override {
    palette.push_back({entry, red, green, blue});
    Raster::setRgbPalette(entry, red, green, blue);
  }
  void forget() {
    lines.clear();
    palette.clear();
  }
};

// A hand-made meteor flying right along row 479 - y: segment e runs from
// x + 2(e - 1) to x + 2e, so each segment has its own columns.
inline Meteor straightMeteor(int brightness, int duration, int train_step, int x = 20,
                             int y = 200) {
  Meteor m;
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  m.angle = 0;
  m.sin_angle = 0;
  m.cos_angle = 1;
  m.pixels_per_tick = 2;
  m.brightness = static_cast<int16_t>(brightness);
  m.duration = static_cast<int16_t>(duration);
  m.train_step = static_cast<int16_t>(train_step);
  m.start_tick = 1000;
  m.light_curve.fill(1.0);
  return m;
}

// The segment number of a line of a straightMeteor.
inline int segmentOf(const Meteor& m, const LineCall& l) { return (l.x1 - m.x) / 2 + 1; }

}  // namespace zerath::test_support
