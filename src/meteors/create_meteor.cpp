#include <cmath>
#include <numbers>

#include "core/rounding.h"
#include "meteors/meteor.h"
#include "meteors/meteor_path.h"

namespace zerath {

namespace {

// Each brighter group is r times rarer than the next fainter one; all
// three tests compare the same u, strictly.
int16_t brightnessClass(double r, Random& random) {
  const double S = 1 + r + r * r + r * r * r;
  const double u = random.uniform();
  if (u < r * r * r / S) return static_cast<int16_t>(7 + random.randomBelow(3));
  if (u < (r * r + r * r * r) / S) return static_cast<int16_t>(10 + random.randomBelow(2));
  if (u < (r + r * r + r * r * r) / S) return static_cast<int16_t>(12 + random.randomBelow(2));
  return kBrightestShowerClass;
}

int16_t meteorDuration(int b, const Options& o, Random& random) {
  const int n = roundToInt((b - 5) / 5.0 * 50);
  const int k = random.randomBelow(n);
  return static_cast<int16_t>(roundToInt(30.0 * (20 + k) / o.v / o.speed));
}

// Brighter meteors keep their trails longer.
double trainFactor(int b, const Options& o, Random& random) {
  const double u1 = random.uniform();
  const double u2 = random.uniform();
  return u1 * u2 * std::pow(2.0, (b - 5) / 4.0) * o.v / 300;
}

// Sporadic meteors come from any direction through a random point of the
// screen: exactly one direction and one point are drawn.  There is no
// visibility test: a point near an edge with the path leading outwards can
// leave no segment wholly on the screen, and the engine then removes such
// a meteor quietly (for sporadic meteors an unseen one is no fault).
void sporadicPath(Meteor& m, const Options& o, Random& random) {
  m.train_step = atLeastOne(roundToInt(trainFactor(m.brightness, o, random) / o.speed));
  // The shower formula with the fixed distance 1000 and velocity 20.
  m.pixels_per_tick = 2.0 * o.speed;
  m.angle = 2 * std::numbers::pi * random.uniform();
  m.sin_angle = std::sin(m.angle);
  m.cos_angle = std::cos(m.angle);
  const int px = random.randomBelow(kScreenWidth);
  const int py = random.randomBelow(kScreenHeight);
  m.x = static_cast<int16_t>(roundToInt(px - m.duration / 2.0 * m.cos_angle));
  m.y = static_cast<int16_t>(roundToInt(py - m.duration / 2.0 * m.sin_angle));
}

void showerPath(Meteor& m, const Options& o, const RadiantGeometry& g, Random& random) {
  do {
    m.train_step =
        atLeastOne(roundToInt(trainFactor(m.brightness, o, random) * o.dur * o.dur / o.speed));
  } while (!tryRadiantPath(m, o, g, random));
}

// Rises linearly from 0.8 to 1.0 at m tenths of the path, then falls back.
void fillLightCurve(LightCurve& curve, Random& random) {
  const int m = 7 + random.randomBelow(4);
  for (int i = 0; i <= m; ++i) curve[i] = 0.8 + 0.2 * i / m;
  for (int i = m + 1; i <= 10; ++i) curve[i] = 1 - 0.2 * (i - m) / (10 - m);
}

}  // namespace

void createMeteor(MeteorOrigin origin, Meteor& meteor, const Options& options,
                  const RadiantGeometry& geometry, Random& random) {
  const bool sporadic = origin == MeteorOrigin::Sporadic;
  const double r = sporadic ? 2.0 : options.r;
  meteor.brightness = brightnessClass(r, random);
  meteor.duration = meteorDuration(meteor.brightness, options, random);
  if (sporadic)
    sporadicPath(meteor, options, random);
  else
    showerPath(meteor, options, geometry, random);
  // Two ticks after the last erasing segment is drawn.
  meteor.end_tick = meteor.start_tick + meteor.duration +
                    trailLags[kHeadLagIndex - meteor.brightness] * meteor.train_step + 1;
  fillLightCurve(meteor.light_curve, random);
}

}  // namespace zerath
