/*
 * An abstract tone output: implementations supply both calls, pitch in hertz.
 */
#pragma once

namespace zerath {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void toneOn(int frequencyHz) = 0;
  virtual void toneOff() = 0;
};

}  // namespace zerath
