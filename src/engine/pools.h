#pragma once
// The live objects of the sky: a fixed-capacity pool per kind, slots 0 to
// count - 1 in use without gaps; a removed record's slot takes the last record.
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
  // The records in slot order, the order they are drawn in.
  Record& operator[](int i) { return records_[static_cast<size_t>(i)]; }
  const Record& operator[](int i) const { return records_[static_cast<size_t>(i)]; }
  auto begin() { return records_.begin(); }
  auto end() { return records_.end(); }
  auto begin() const { return records_.begin(); }
  auto end() const { return records_.end(); }
  // A new, default record in the slot after the last; nullptr when the pool
  // is full.
  Record* add() {
    if (full()) return nullptr;
    records_.emplace_back();
    return &records_.back();
  }
  // Releases slot i: the record of the last slot moves into it.
  void removeSlot(int i) {
    records_[static_cast<size_t>(i)] = records_.back();
    records_.pop_back();
  }
  void clear() { records_.clear(); }

 private:
  std::vector<Record> records_;
};

// Far above what the rates and lifetimes of the objects ever keep alive.
using ShowerMeteorPool = Pool<Meteor, 2000>;
using BrightMeteorPool = Pool<Meteor, 20>;
using SporadicMeteorPool = Pool<Meteor, 20>;
using SlowObjectPool = Pool<SlowObject, 20>;

struct Pools {
  ShowerMeteorPool showerPool;
  BrightMeteorPool brightPool;
  SporadicMeteorPool sporadicPool;
  SlowObjectPool slowPool;
  // Next arrival of each kind, a real time on the tick scale: an arrival at
  // time a belongs to tick ceil(a), which covers the time from a tick
  // before its number up to its number, and is created in that tick.
  double nextShowerTick = 0;
  double nextBrightTick = 0;
  double nextSporadicTick = 0;
  double nextSlowTick = 0;
};

}  // namespace zerath
