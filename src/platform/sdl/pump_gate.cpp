/*
 * Paces event pumping by how long ago the last look and the last full pass were.
 */
#include "platform/sdl/pump_gate.h"

namespace zerath {

PumpGate::Pass PumpGate::next(Clock::time_point now) {
  if (!pumpedOnce_ || now - lastPump_ >= kFullEvery) return Pass::Full;
  if (now - lastLook_ < kLookGap) return Pass::Skip;
  lastLook_ = now;
  return Pass::IfWaiting;
}

void PumpGate::pumped(Clock::time_point now) {
  pumpedOnce_ = true;
  // A full pass counts as a look too, so next() skips for the following 5 ms.
  lastPump_ = lastLook_ = now;
}

}  // namespace zerath
