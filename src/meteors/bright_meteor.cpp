#include <initializer_list>

#include "core/rounding.h"
#include "display/palette.h"
#include "meteors/meteor.h"
#include "meteors/meteor_path.h"

namespace zerath {

void createBrightMeteor(Meteor& meteor, const Options& options, const RadiantGeometry& geometry,
                        Random& random) {
  meteor.brightness = 15;
  const int k = random.randomBelow(60);
  meteor.duration = static_cast<int16_t>(roundToInt(30.0 * (100 + k) / options.v / options.speed));
  // Drawn once: unlike a shower meteor the train is not redrawn per candidate.
  meteor.train_step = atLeastOne(roundToInt((3 * random.uniform() + 2) * options.v / 300 *
                                            options.dur * options.dur / options.speed));
  while (!tryRadiantPath(meteor, options, geometry, random)) {
  }
  meteor.end_tick = meteor.start_tick + meteor.duration + brightTrailLags[0] * meteor.train_step + 1;
}

namespace {

void drawAtOffsets(Raster& raster, const Segment& s, std::initializer_list<int> rows) {
  for (int k : rows) drawSegment(raster, s, k);
}

// The head: one thick line in the first half of the flight, two in the
// second, three in the flare of the last two ticks, which also lights the
// sky unless another bright meteor already has.
void paintHead(Raster& raster, const Segment& s, int d, int h, int duration, bool& sky_flash) {
  if (d > h && d > duration - 2) {
    drawAtOffsets(raster, s, {-2, 0, 2});
    flashOn(raster, sky_flash);
  } else if (d > h) {
    drawAtOffsets(raster, s, {-1, 1});
  } else {
    drawSegment(raster, s);
  }
}

}  // namespace

// Every removal decides on the current d, not on the tick at which the
// segment was painted, so it covers at least the shape that was painted.
void drawBrightMeteor(Meteor& meteor, int32_t tick, Raster& raster, bool& sky_flash) {
  const int16_t d = static_cast<int16_t>(tick - meteor.start_tick + 1);
  const int duration = meteor.duration;
  const int h = roundToInt(duration / 2.0);
  for (int n = 15; n >= 0; --n) {
    const int e = d - brightTrailLags[n] * meteor.train_step;
    if (e < 1 || e > duration) continue;
    const Segment s = pathSegment(meteor, e);
    if (n == 14 && d > h) {
      raster.SetColor(0);
      raster.SetLineStyle(3);
      if (s.visible) {
        if (d > duration - 3)
          drawAtOffsets(raster, s, {2, 0, -2});
        else
          drawAtOffsets(raster, s, {1, -1});
      }
    }
    if (n == 13) {
      raster.SetColor(0);
      raster.SetLineStyle(3);
      if (s.visible) drawSegment(raster, s);
    }
    raster.SetColor(n);
    raster.SetLineStyle(n >= 14 ? 3 : 1);
    // The flash ends whether or not this segment is on the screen.
    if (n == 14 && d >= duration) flashOff(raster, sky_flash);
    if (!s.visible) continue;
    meteor.drawn = true;
    if (n == 15)
      paintHead(raster, s, d, h, duration, sky_flash);
    else
      drawSegment(raster, s);
  }
  raster.SetLineStyle(1);
}

}  // namespace zerath
