// Arrivals and drawing of the four pools.
#include <cmath>

#include "core/minute_marks.h"
#include "engine/engine_steps.h"
#include "meteors/interval.h"

namespace zerath {

double brightMeanInterval(double meanInterval, double r) {
  return std::sqrt(meanInterval) * 1000.0 * r;
}

namespace {

void traceCreated(World& world, const char* pool, const Meteor& m) {
  traceMeteor(world, "create", pool, m);
}
void traceCreated(World& world, const char* /*pool*/, const SlowObject& o) {
  traceSlowObject(world, "create", o);
}

// A new record in the pool that starts at startTick, filled by create and
// traced.  A record comes out of the pool with drawn false.  False, and
// nothing created, when the pool is full.
template <typename RecordPool, typename Create>
bool addRecord(World& world, RecordPool& pool, const char* name, int32_t startTick, Create create) {
  auto* record = pool.add();
  if (record == nullptr) return false;
  record->start_tick = startTick;
  create(*record);
  traceCreated(world, name, *record);
  return true;
}

// Every arrival due by the end of this tick is created in it, so a pool
// may create several objects in one tick; each next arrival is counted
// from the previous arrival time, not from the tick, which keeps the
// arrivals a Poisson process of exactly the mean asked for.  A full pool
// skips the creation but still draws the next arrival, so the arrivals
// keep their rhythm and nothing is written beyond the capacity.
template <typename RecordPool, typename Create>
void arrive(World& world, RecordPool& pool, const char* name, double& nextTick, double mean,
            Create create, const ShownPool* counted = nullptr) {
  while (world.currentTick >= nextTick) {
    const bool created = addRecord(world, pool, name, world.currentTick, create);
    // The calibration's load is nobody's to count.
    if (created && counted && !world.calibrating())
      world.shown.count(*counted, world.currentTick, world.options.speed,
                        world.activity == Activity::ContinuousRun);
    nextTick += randomInterval(mean, world.random);
  }
}

constexpr ShownPool kShower = ShownPool::Shower;
constexpr ShownPool kSporadic = ShownPool::Sporadic;
constexpr ShownPool kBright = ShownPool::Bright;

void createShowerMeteor(World& world, Meteor& m) {
  createMeteor(MeteorOrigin::Shower, m, world.options, world.geometry, world.random);
}

}  // namespace

void createArrivals(World& world) {
  Pools& p = world.pools;
  const Options& opt = world.options;
  const bool calibrating = world.calibrating();
  const double showerMean = calibrating ? 1.0 : world.meanInterval;
  arrive(
      world, p.showerPool, "shower", p.nextShowerTick, showerMean,
      [&](Meteor& m) { createShowerMeteor(world, m); }, &kShower);
  // While calibrating the load is made of shower meteors alone.
  if (calibrating) return;
  arrive(
      world, p.brightPool, "bright", p.nextBrightTick,
      brightMeanInterval(world.meanInterval, opt.r),
      [&](Meteor& m) { createBrightMeteor(m, opt, world.geometry, world.random); }, &kBright);
  arrive(
      world, p.sporadicPool, "sporadic", p.nextSporadicTick, minuteTicks(opt.speed),
      [&](Meteor& m) {
        createMeteor(MeteorOrigin::Sporadic, m, opt, world.geometry, world.random);
      },
      &kSporadic);
  arrive(world, p.slowPool, "slow", p.nextSlowTick, minuteTicks(opt.speed),
         [&](SlowObject& o) { createSlowObject(o, opt.speed, world.random); });
}

bool addShowerMeteor(World& world, int32_t startTick) {
  return addRecord(world, world.pools.showerPool, "shower", startTick,
                   [&](Meteor& m) { createShowerMeteor(world, m); });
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
  for (Meteor& m : p.showerPool) drawMeteor(m, tick, raster);
  for (Meteor& m : p.brightPool) drawBright(world, m);
  for (Meteor& m : p.sporadicPool) drawMeteor(m, tick, raster);
  for (SlowObject& o : p.slowPool)
    drawSlowObject(o, tick, world.options.speed, world.random, raster);
}

}  // namespace zerath
