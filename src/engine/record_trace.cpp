// The create and remove events of the trace: every field of the record, by
// its own name, so that outside checks can follow each object of the sky.
#include "engine/engine_steps.h"

namespace zerath {

// The caller supplies both the event name and the pool, since none of the meteor's fields written
// here tells which pool it lies in. Run number and tick are not listed because World::trace adds
// them to the event.
void traceMeteor(World& world, const char* event, const char* pool, const Meteor& m) {
  const LightCurve& lc = m.light_curve;
  // The light curve goes out as eleven single fields, from the start of the path (lc0) to its end
  // (lc10) in tenths. createBrightMeteor does not set the curve, so these values describe meteors
  // made by createMeteor.
  world.trace(event, {{"pool", pool},
                      {"x", m.x},
                      {"y", m.y},
                      {"angle", m.angle},
                      {"sin_angle", m.sin_angle},
                      {"cos_angle", m.cos_angle},
                      {"brightness", m.brightness},
                      {"pixels_per_tick", m.pixels_per_tick},
                      {"train_step", m.train_step},
                      {"start_tick", m.start_tick},
                      {"end_tick", m.end_tick},
                      {"duration", m.duration},
                      {"drawn", m.drawn},
                      {"lc0", lc[0]},
                      {"lc1", lc[1]},
                      {"lc2", lc[2]},
                      {"lc3", lc[3]},
                      {"lc4", lc[4]},
                      {"lc5", lc[5]},
                      {"lc6", lc[6]},
                      {"lc7", lc[7]},
                      {"lc8", lc[8]},
                      {"lc9", lc[9]},
                      {"lc10", lc[10]}});
}

// The pool name is fixed here. The field list lasts just for the call, so an observer that keeps
// the values must copy them.
void traceSlowObject(World& world, const char* event, const SlowObject& o) {
  world.trace(event, {{"pool", "slow"},
                      {"x0", o.x0},
                      {"y0", o.y0},
                      {"angle", o.angle},
                      {"sin_angle", o.sin_angle},
                      {"cos_angle", o.cos_angle},
                      {"brightness", o.brightness},
                      {"step", o.step},
                      {"start_tick", o.start_tick},
                      {"active", o.active}});
}

}  // namespace zerath
