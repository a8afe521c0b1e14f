#pragma once
// The program's one pseudo-random generator, with explicit state so that a
// seed gives the same sky everywhere.
#include <cstdint>

namespace zerath {

class Random {
 public:
  explicit Random(uint64_t seed = 0) { reseed(seed); }
  void reseed(uint64_t seed);
  // A real in [0, 1) with the full 53-bit resolution of a double.
  double uniform();
  // An integer from 0 to n - 1 (0 when n <= 0).
  int randomBelow(int n);

 private:
  uint64_t next();
  uint64_t s_[4];
};

}  // namespace zerath
