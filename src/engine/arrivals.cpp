// Arrivals and drawing of the four pools.
#include <cmath>

#include "engine/engine_steps.h"
#include "meteors/interval.h"

namespace zerath {

double brightMeanInterval(double meanInterval, double r) {
  return std::sqrt(meanInterval) * 1000.0 * r;
}

double minuteInterval(int16_t speed) { return 6000.0 / speed; }

namespace {

// Every arrival due by the end of this tick is created in it, so a pool
// may create several objects in one tick; each next arrival is counted
// from the previous arrival time, not from the tick, which keeps the
// arrivals a Poisson process of exactly the mean asked for.  A full pool
// skips the creation but still draws the next arrival, so the arrivals
// keep their rhythm and nothing is written beyond the capacity.
template <typename MeteorPool, typename Create>
void arriveMeteors(World& world, MeteorPool& pool, double& nextTick, double mean, const char* name,
                   Create create) {
  while (world.currentTick >= nextTick) {
    Meteor* m = pool.add();
    if (m != nullptr) {
      m->start_tick = world.currentTick;
      create(*m);
    }
    nextTick += randomInterval(mean, world.random);
    if (m != nullptr) {
      m->drawn = false;
      traceMeteor(world, "create", name, *m);
    }
  }
}

void arriveSlowObjects(World& world) {
  Pools& p = world.pools;
  while (world.currentTick >= p.nextSlowTick) {
    SlowObject* o = p.slowPool.add();
    if (o != nullptr) {
      o->start_tick = world.currentTick;
      createSlowObject(*o, world.options.speed, world.random);
    }
    p.nextSlowTick += randomInterval(minuteInterval(world.options.speed), world.random);
    if (o != nullptr) traceSlowObject(world, "create", *o);
  }
}

}  // namespace

void createArrivals(World& world) {
  Pools& p = world.pools;
  const Options& opt = world.options;
  const bool calibrating = world.calibrating();
  double showerMean = calibrating ? 1.0 : world.meanInterval;
  arriveMeteors(world, p.showerPool, p.nextShowerTick, showerMean, "shower", [&](Meteor& m) {
    createMeteor(false, m, opt, world.geometry, world.random);
  });
  // While calibrating the load is made of shower meteors alone.
  if (calibrating) return;
  arriveMeteors(world, p.brightPool, p.nextBrightTick, brightMeanInterval(world.meanInterval, opt.r),
               "bright",
               [&](Meteor& m) { createBrightMeteor(m, opt, world.geometry, world.random); });
  arriveMeteors(world, p.sporadicPool, p.nextSporadicTick, minuteInterval(opt.speed), "sporadic",
               [&](Meteor& m) { createMeteor(true, m, opt, world.geometry, world.random); });
  arriveSlowObjects(world);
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
