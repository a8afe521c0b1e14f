#pragma once
#include <string>

#include "engine/meteors_shown.h"

namespace zerath {

struct TestResult {
  double simulated = 0;       // meteors per second, as drawn
  double estimated = 0;       // meteors per second, as typed
  double relative_error = 0;  // (estimated - simulated) / simulated
  // Set when the estimate is accepted; only complete entries are saved.
  bool complete = false;
  // The minute of a continuous test (from 1), 0 for a single test.
  int minute = 0;
  // The text typed for the estimate, as typed ("" when it came as a number).
  std::string typed{};
  // What the run showed: a single test's whole run, a continuous test's
  // minute; nearMark only for a continuous test, within 6 s of the mark.
  MeteorsShown shown{};
  MeteorsShown nearMark{};
};

}  // namespace zerath
