#pragma once
// The program's one pseudo-random generator, with explicit state so that a
// seed gives the same sky everywhere.
#include <array>
#include <cstddef>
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
  // The whole state, so that a run can be drawn again from its start.
  std::array<uint64_t, 4> state() const { return {s_[0], s_[1], s_[2], s_[3]}; }
  // Goes back to a state that state() returned: the same draws follow.
  void restore(const std::array<uint64_t, 4>& state) {
    for (std::size_t i = 0; i < state.size(); ++i) s_[i] = state[i];
  }

 private:
  uint64_t next();
  uint64_t s_[4];
};

}  // namespace zerath
