#pragma once
// Shower, sporadic and bright meteors: the record, its creation and drawing.
#include <array>
#include <cstdint>

#include "core/random.h"
#include "core/raster.h"
#include "meteors/options.h"
#include "meteors/radiant.h"

namespace zerath {

using LightCurve = std::array<double, 11>;

struct Meteor {
  int16_t x = 0;  // start point, meteor frame (y up)
  int16_t y = 0;
  double angle = 0;
  double sin_angle = 0;
  double cos_angle = 0;
  int16_t brightness = 0;
  double pixels_per_tick = 0;
  int16_t train_step = 1;
  int32_t start_tick = 0;
  int32_t end_tick = 0;
  int16_t duration = 0;
  bool drawn = false;
  LightCurve light_curve{};
};

// Colour steps are colour numbers: a meteor paints each segment in its
// brightest step first and dims it step by step down to 0, the sky.
// The brightest class of shower and sporadic meteors, and the class of
// bright meteors (white).
constexpr int kBrightestShowerClass = 14;
constexpr int kBrightMeteorClass = 15;
// From this colour on lines are painted 3 pixels wide.
constexpr int kThickColour = 14;

// Lags behind the head, in units of train_step, of the colour steps of a
// shower or sporadic meteor: a class-b meteor reads the last b + 1 entries
// backwards, so the head (step b) always has the last entry, lag 0.
extern const std::array<uint16_t, 15> trailLags;
constexpr int kHeadLagIndex = 14;
// Entry n is the lag at which a bright meteor's train shows colour n.
extern const std::array<uint16_t, 16> brightTrailLags;

// The two kinds that createMeteor makes: from the radiant, or from anywhere.
enum class MeteorOrigin { Shower, Sporadic };

// A shower or sporadic meteor; meteor.start_tick is set by the caller.
void createMeteor(MeteorOrigin origin, Meteor& meteor, const Options& options,
                  const RadiantGeometry& geometry, Random& random);
void drawMeteor(Meteor& meteor, int32_t tick, Raster& raster);

void createBrightMeteor(Meteor& meteor, const Options& options, const RadiantGeometry& geometry,
                        Random& random);
// Also switches the sky flash (palette entry 0) on and off through sky_flash.
void drawBrightMeteor(Meteor& meteor, int32_t tick, Raster& raster, bool& sky_flash);

}  // namespace zerath
