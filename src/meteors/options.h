#pragma once
// The settings record, filled once from the command line by the shell and
// read by every layer of the simulation, so it lives at the lowest layer that
// reads it.
#include <cstdint>

namespace zerath {

struct Options {
  double radx = -50.0;  // option units; pixels (meteor frame) after deriveRadiantGeometry
  double rady = 50.0;
  int16_t speed = 1;
  int16_t num_stars = 300;
  double r = 2.0;
  int16_t v = 50;
  double dur = 3.0;
  bool show_clock = true;
  bool beep = false;
  bool operator==(const Options&) const = default;
};

}  // namespace zerath
