// Removal of finished records, emptying, and the start-up schedule.
#include "engine/pools.h"

#include "engine/engine_steps.h"
#include "engine/frame_engine.h"
#include "meteors/interval.h"

namespace zerath {

namespace {

// Whether a meteor that was never seen is a fault of the program (shower
// and bright meteors) or can happen by its nature (a sporadic meteor may be
// created where it is never seen).
enum class UnseenMeteor { Fault, Possible };

// The scan of one meteor pool.  A finished record takes the last record
// into its slot, and the same slot is examined again: the moved record may
// be finished too.
template <typename MeteorPool>
void removeFinishedMeteors(World& world, MeteorPool& pool, const char* name, UnseenMeteor unseen) {
  int i = 0;
  while (i < pool.count()) {
    const Meteor& m = pool[i];
    if (world.currentTick <= m.end_tick) {
      ++i;
      continue;
    }
    if (!m.drawn && unseen == UnseenMeteor::Fault) throw InternalError{};
    traceMeteor(world, "remove", name, m);
    pool.removeSlot(i);
  }
}

void removeFinishedSlowObjects(World& world, SlowObjectPool& pool) {
  int i = 0;
  while (i < pool.count()) {
    const SlowObject& o = pool[i];
    if (o.active) {
      ++i;
      continue;
    }
    traceSlowObject(world, "remove", o);
    pool.removeSlot(i);
  }
}

template <typename MeteorPool>
void emptyMeteorPool(World& world, MeteorPool& pool, const char* name) {
  for (const Meteor& m : pool) traceMeteor(world, "remove", name, m);
  pool.clear();
}

}  // namespace

void removeFinished(World& world) {
  Pools& p = world.pools;
  removeFinishedMeteors(world, p.showerPool, "shower", UnseenMeteor::Fault);
  removeFinishedMeteors(world, p.brightPool, "bright", UnseenMeteor::Fault);
  removeFinishedMeteors(world, p.sporadicPool, "sporadic", UnseenMeteor::Possible);
  removeFinishedSlowObjects(world, p.slowPool);
}

void emptyShowerPool(World& world) { emptyMeteorPool(world, world.pools.showerPool, "shower"); }

void emptyPools(World& world) {
  Pools& p = world.pools;
  emptyMeteorPool(world, p.showerPool, "shower");
  emptyMeteorPool(world, p.brightPool, "bright");
  emptyMeteorPool(world, p.sporadicPool, "sporadic");
  for (const SlowObject& o : p.slowPool) traceSlowObject(world, "remove", o);
  p.slowPool.clear();
}

// No shower meteor is due during the idle measurement; the first sporadic
// meteor and slow object come about 10 simulated seconds into the first run.
void startupSchedule(World& world) {
  Pools& p = world.pools;
  p.showerPool.clear();
  p.brightPool.clear();
  p.sporadicPool.clear();
  p.slowPool.clear();
  int16_t speed = world.options.speed;
  p.nextShowerTick = calibrationTicks(speed) + 1;
  double tenSeconds = 1000.0 / speed;
  p.nextSporadicTick = randomInterval(tenSeconds, world.random);
  p.nextSlowTick = randomInterval(tenSeconds, world.random);
}

}  // namespace zerath
