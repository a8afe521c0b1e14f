// Arrivals and drawing of the four pools.
#include <cmath>

#include "engine/engine_steps.h"
#include "meteors/interval.h"
#include "platform/rounding.h"

namespace zerath {

int32_t brightMeanInterval(int32_t meanInterval, double r) {
  return roundToInt(std::sqrt(static_cast<double>(meanInterval)) * 1000.0 * r);
}

int32_t minuteInterval(int16_t speed) { return roundToInt(6000.0 / speed); }

namespace {

// A full pool skips the creation but still draws the next arrival, so the
// arrivals keep their rhythm and nothing is written beyond the capacity.
template <typename MeteorPool, typename Create>
void arriveMeteor(World& world, MeteorPool& pool, int32_t& nextTick, int32_t mean,
                  const char* name, Create create) {
  if (world.currentTick < nextTick) return;
  Meteor* m = pool.add();
  if (m != nullptr) {
    m->start_tick = world.currentTick;
    create(*m);
  }
  nextTick = world.currentTick + randomInterval(mean, world.random);
  if (m != nullptr) {
    m->drawn = false;
    traceMeteor(world, "create", name, *m);
  }
}

void arriveSlowObject(World& world) {
  Pools& p = world.pools;
  if (world.currentTick < p.nextSlowTick) return;
  SlowObject* o = p.slowPool.add();
  if (o != nullptr) {
    o->start_tick = world.currentTick;
    createSlowObject(*o, world.options.speed, world.random);
  }
  p.nextSlowTick = world.currentTick + randomInterval(minuteInterval(world.options.speed), world.random);
  if (o != nullptr) traceSlowObject(world, "create", *o);
}

}  // namespace

void createArrivals(World& world) {
  Pools& p = world.pools;
  const Options& opt = world.options;
  bool calibrating = world.calibrationPhase != 0;
  int32_t showerMean = calibrating ? 1 : world.meanInterval;
  arriveMeteor(world, p.showerPool, p.nextShowerTick, showerMean, "shower", [&](Meteor& m) {
    createMeteor(false, m, opt, world.geometry, world.random);
  });
  // While calibrating the load is made of shower meteors alone.
  if (calibrating) return;
  arriveMeteor(world, p.brightPool, p.nextBrightTick, brightMeanInterval(world.meanInterval, opt.r),
               "bright",
               [&](Meteor& m) { createBrightMeteor(m, opt, world.geometry, world.random); });
  arriveMeteor(world, p.sporadicPool, p.nextSporadicTick, minuteInterval(opt.speed), "sporadic",
               [&](Meteor& m) { createMeteor(true, m, opt, world.geometry, world.random); });
  arriveSlowObject(world);
}

namespace {
// The sky flash is switched inside drawBrightMeteor; the trace reports its
// changes.
void drawBright(World& world, Meteor& m) {
  bool before = world.sky_flash;
  drawBrightMeteor(m, world.currentTick, world.raster(), world.sky_flash);
  if (world.sky_flash != before) world.trace(world.sky_flash ? "flash_on" : "flash_off");
}
}  // namespace

void drawObjects(World& world) {
  Pools& p = world.pools;
  Raster& raster = world.raster();
  int32_t tick = world.currentTick;
  for (int i = 1; i <= p.showerPool.count(); ++i) drawMeteor(p.showerPool.slot(i), tick, raster);
  for (int i = 1; i <= p.brightPool.count(); ++i) drawBright(world, p.brightPool.slot(i));
  for (int i = 1; i <= p.sporadicPool.count(); ++i) drawMeteor(p.sporadicPool.slot(i), tick, raster);
  for (int i = 1; i <= p.slowPool.count(); ++i)
    drawSlowObject(p.slowPool.slot(i), tick, world.options.speed, world.random, raster);
}

}  // namespace zerath
