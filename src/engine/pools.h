#pragma once
// The live objects of the sky: a fixed-capacity pool per kind, slots 1..count
// in use without gaps; a removed record's slot takes the last record.
#include <cstdint>
#include <vector>

#include "meteors/meteor.h"
#include "meteors/slow_object.h"

namespace zerath {

template <typename Record, int Capacity>
class Pool {
 public:
  static constexpr int capacity = Capacity;
  Pool() { records_.reserve(Capacity); }
  int16_t count() const { return static_cast<int16_t>(records_.size()); }
  bool full() const { return records_.size() >= static_cast<size_t>(Capacity); }
  // Slot numbers start at 1.
  Record& slot(int i) { return records_[static_cast<size_t>(i - 1)]; }
  const Record& slot(int i) const { return records_[static_cast<size_t>(i - 1)]; }
  // A new, default record in slot count + 1; nullptr when the pool is full.
  Record* add() {
    if (full()) return nullptr;
    records_.emplace_back();
    return &records_.back();
  }
  // Releases slot i: the record of the last slot moves into it.
  void removeSlot(int i) {
    records_[static_cast<size_t>(i - 1)] = records_.back();
    records_.pop_back();
  }
  void clear() { records_.clear(); }

 private:
  std::vector<Record> records_;
};

using MeteorPool2000 = Pool<Meteor, 2000>;
using MeteorPool20 = Pool<Meteor, 20>;
using SlowPool20 = Pool<SlowObject, 20>;

struct Pools {
  MeteorPool2000 showerPool;
  MeteorPool20 brightPool;
  MeteorPool20 sporadicPool;
  SlowPool20 slowPool;
  // Next arrival of each kind, a real time on the tick scale: an arrival at
  // time a belongs to tick ceil(a), which covers the time from a tick
  // before its number up to its number, and is created in that tick.
  double nextShowerTick = 0;
  double nextBrightTick = 0;
  double nextSporadicTick = 0;
  double nextSlowTick = 0;
};

}  // namespace zerath
