// zerath-stats: reads the results files that zerath appends to and reports
// how far the estimates are from the truth.
#include <iostream>
#include <string>
#include <vector>

#include "stats/stats_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return zerath::stats::runStats(args, std::cout, std::cerr);
}
