#pragma once
// What the sky showed: the meteors that appeared and for how long, so that
// an estimate can be judged against what was there to be seen and not only
// against the mean rate, of which a short watch shows a Poisson draw.
#include <array>
#include <cstdint>

namespace zerath {

struct MeteorsShown {
  int shower = 0;
  int sporadic = 0;
  int bright = 0;
  double seconds = 0;  // simulated time the counts cover
};

enum class ShownPool { Shower, Sporadic, Bright };

// Within this many simulated seconds of a continuous test's mark the
// activity holds the minute's own rate; beyond it the rate glides towards
// the next minute's.
constexpr double kMarkWindowSeconds = 6;

// The counts of the run in progress.  A continuous test also keeps each
// minute's counts and those within the window of its mark.
struct ShownTally {
  static constexpr int kMinutes = 60;
  MeteorsShown run;
  std::array<MeteorsShown, kMinutes> minute{};
  std::array<MeteorsShown, kMinutes> nearMark{};

  // A meteor of pool created at tick (from 1) of a run at speed.
  void count(ShownPool pool, int32_t tick, int16_t speed, bool continuous);
  void clear() { *this = ShownTally{}; }
};

void addOne(MeteorsShown& shown, ShownPool pool);
// The simulated seconds of [from, to] that lie within [0, elapsed].
double overlapSeconds(double from, double to, double elapsed);

}  // namespace zerath
