// Any list of words on the command line: the parser either rejects it or
// leaves every setting inside its range and a usable radiant geometry.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "meteors/radiant.h"
#include "shell/options.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Words are separated by NUL bytes or line ends in the input.
std::vector<std::string> words(const uint8_t* data, size_t size) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 || data[i] == '\n')
      out.emplace_back();
    else
      out.back() += static_cast<char>(data[i]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zerath;
  Options options;
  if (parseOptionWords(words(data, size), options) != ParseOutcome::Valid) return 0;
  check(options.speed >= 1 && options.speed <= 3);
  check(options.num_stars >= 0 && options.num_stars <= 300);
  check(options.r >= 1.0 && options.r <= 3.0);
  check(options.v >= 10 && options.v <= 70);
  check(options.dur >= 1.0 && options.dur <= 5.0);
  check(options.radx >= -100 && options.radx <= 100 && options.rady >= -100 && options.rady <= 100);
  RadiantGeometry g;
  deriveRadiantGeometry(options, g);
  check(std::isfinite(g.angle_min) && std::isfinite(g.angle_max));
  check(g.angle_min < g.angle_max);
  check(g.dist_min >= 0 && g.dist_min < g.dist_max && g.dist_max <= 1600);
  return 0;
}
