#include <initializer_list>

#include "core/rounding.h"
#include "display/palette.h"
#include "meteors/meteor.h"
#include "meteors/meteor_path.h"

namespace zerath {

void createBrightMeteor(Meteor& meteor, const Options& options, const RadiantGeometry& geometry,
                        Random& random) {
  meteor.brightness = kBrightMeteorClass;
  const int k = random.randomBelow(60);
  meteor.duration = static_cast<int16_t>(roundToInt(30.0 * (100 + k) / options.v / options.speed));
  // Drawn once: unlike a shower meteor the train is not redrawn per candidate.
  meteor.train_step = atLeastOne(roundToInt((3 * random.uniform() + 2) * options.v / 300 *
                                            options.dur * options.dur / options.speed));
  while (!tryRadiantPath(meteor, options, geometry, random)) {
  }
  // Entry 0 is the lag of the step that erases.
  meteor.end_tick =
      meteor.start_tick + meteor.duration + brightTrailLags[0] * meteor.train_step + 1;
}

namespace {

// The colour steps that do more than paint their segment.  The head, white:
constexpr int kHeadStep = kBrightMeteorClass;
// The first step after the head: it blacks out the head's wide shape and
// paints the segment as one thick line; it also ends the sky flash.
constexpr int kNarrowingStep = 14;
// The second: it blacks out the thick line and paints the segment thin.
constexpr int kThinningStep = 13;

// Where the flight stands at a given age: the head is one thick line in
// the first half of the flight, two in the second, and three in the flare
// of the last two ticks.
struct FlightStage {
  bool secondHalf;  // age beyond round(duration / 2)
  bool flare;       // the second half and one of the last two ticks
  // The removal of the wide head takes three lines from three ticks before
  // the end on, one tick before the flare starts; three lines cover the
  // two as well.
  bool removeThreeLines;
  bool flightOver;  // age at or beyond the duration: the flash ends
};

FlightStage flightStage(int age, int duration) {
  const int halfFlight = roundToInt(duration / 2.0);
  FlightStage stage;
  stage.secondHalf = age > halfFlight;
  stage.flare = stage.secondHalf && age > duration - 2;
  stage.removeThreeLines = age > duration - 3;
  stage.flightOver = age >= duration;
  return stage;
}

void drawAtOffsets(Raster& raster, const Segment& s, std::initializer_list<int> rows) {
  for (int k : rows) drawSegment(raster, s, k);
}

// Black, 3 pixels wide: paints the segment out at the given row offsets
// when it is on the screen.
void blackOut(Raster& raster, const Segment& s, std::initializer_list<int> rows) {
  raster.setColor(0);
  raster.setLineStyle(kThickLine);
  if (s.visible) drawAtOffsets(raster, s, rows);
}

// The head in its shape of the flight's stage; the flare also lights the
// sky unless another bright meteor already has.
void paintHead(Raster& raster, const Segment& s, const FlightStage& stage, bool& sky_flash) {
  if (stage.flare) {
    drawAtOffsets(raster, s, {-2, 0, 2});
    flashOn(raster, sky_flash);
  } else if (stage.secondHalf) {
    drawAtOffsets(raster, s, {-1, 1});
  } else {
    drawSegment(raster, s);
  }
}

}  // namespace

// Every removal decides on the current age, not on the tick at which the
// segment was painted, so it covers at least the shape that was painted.
void drawBrightMeteor(Meteor& meteor, int32_t tick, Raster& raster, bool& sky_flash) {
  // Ticks since creation, the creation tick counted as 1 (in 16 bits).
  const int16_t age = static_cast<int16_t>(tick - meteor.start_tick + 1);
  const int duration = meteor.duration;
  const FlightStage stage = flightStage(age, duration);
  for (int step = kHeadStep; step >= 0; --step) {
    // The segment the head covered this step's lag ago.
    const int segmentNumber = age - brightTrailLags[step] * meteor.train_step;
    if (segmentNumber < 1 || segmentNumber > duration) continue;
    const Segment segment = pathSegment(meteor, segmentNumber);
    if (step == kNarrowingStep && stage.secondHalf) {
      if (stage.removeThreeLines)
        blackOut(raster, segment, {2, 0, -2});
      else
        blackOut(raster, segment, {1, -1});
    }
    if (step == kThinningStep) blackOut(raster, segment, {0});
    raster.setColor(step);
    raster.setLineStyle(step >= kThickColour ? kThickLine : kThinLine);
    // The flash ends whether or not this segment is on the screen.
    if (step == kNarrowingStep && stage.flightOver) flashOff(raster, sky_flash);
    if (!segment.visible) continue;
    meteor.drawn = true;
    if (step == kHeadStep)
      paintHead(raster, segment, stage, sky_flash);
    else
      drawSegment(raster, segment);
  }
  raster.setLineStyle(kThinLine);
}

}  // namespace zerath
