#pragma once

namespace zerath {

struct TestResult {
  double simulated = 0;       // meteors per second, as drawn
  double estimated = 0;       // meteors per second, as typed
  double relative_error = 0;  // (estimated - simulated) / simulated
  // Set when the estimate is accepted; only complete entries are saved.
  bool complete = false;
};

}  // namespace zerath
