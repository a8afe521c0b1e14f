#include "core/rounding.h"
#include "meteors/meteor.h"
#include "meteors/meteor_path.h"

namespace zerath {

namespace {

// The step that blacks out the whole width of a segment before it paints
// it thin: the second after the head of a class-14 meteor, whose head may
// have painted the segment 3 pixels wide.  Classes 13 and 14 both do it,
// although a class-13 head is never wide.
constexpr int kBlackOutStep = 12;

// The tenth of the path, 0 to 10, at which segment number `segment` of
// `duration` lies: the entry of the light curve that sets its colour.
int tenthOfPath(int segment, int duration) { return roundToInt(10.0 * segment / duration); }

}  // namespace

// Keeps no state between ticks: each call repaints, for every colour step
// from the class down to 0, the one segment due for that step; the screen
// holds the trail in between.  Brightest first, so the dimmer paint wins
// where segments touch.
void drawMeteor(Meteor& meteor, int32_t tick, Raster& raster) {
  // Ticks since creation, the creation tick counted as 1 (in 16 bits).
  const int16_t age = static_cast<int16_t>(tick - meteor.start_tick + 1);
  const int brightness = meteor.brightness;
  for (int step = brightness; step >= 0; --step) {
    const int lag = trailLags[kHeadLagIndex - (brightness - step)] * meteor.train_step;
    // The segment the head covered `lag` ticks ago.
    const int segmentNumber = age - lag;
    if (segmentNumber < 1 || segmentNumber > meteor.duration) continue;
    const Segment segment = pathSegment(meteor, segmentNumber);
    if (step == kBlackOutStep && brightness > kBlackOutStep) {
      raster.setColor(0);
      raster.setLineStyle(kThickLine);
      if (segment.visible) drawSegment(raster, segment);
    }
    const double lightFactor = meteor.light_curve[tenthOfPath(segmentNumber, meteor.duration)];
    const int colour = roundToInt(lightFactor * step);
    raster.setColor(colour);
    raster.setLineStyle(colour >= kThickColour ? kThickLine : kThinLine);
    if (segment.visible) {
      meteor.drawn = true;
      drawSegment(raster, segment);
    }
  }
  raster.setLineStyle(kThinLine);
}

}  // namespace zerath
