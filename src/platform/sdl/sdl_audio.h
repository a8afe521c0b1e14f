#pragma once
// The speaker on an SDL audio device.  A machine without sound simply
// stays silent: failing to open the device is never an error.
#include <cstdint>
#include <memory>

#include "platform/sdl/tone_generator.h"

namespace zerath {

class SdlAudio {
 public:
  SdlAudio() = default;
  ~SdlAudio() { close(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Returns whether a device is playing (silence until a tone is set).
  bool open();
  void close();
  void setTone(int hz);

 private:
  bool subsystemStarted_ = false;
  uint32_t device_ = 0;
  std::unique_ptr<ToneGenerator> tone_;
};

}  // namespace zerath
