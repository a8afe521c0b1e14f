#include "platform/sdl/tone_generator.h"

#include <algorithm>

namespace zerath {

ToneGenerator::ToneGenerator(int sampleRate)
    : sampleRate_(std::max(sampleRate, 1)),
      rampStep_(static_cast<float>(1.0 / (kRampSeconds * sampleRate_))) {}

void ToneGenerator::setTone(int hz) {
  // Above half the sample rate a square wave turns into noise.
  requestedHz_.store(std::clamp(hz, 0, sampleRate_ / 2));
}

void ToneGenerator::fill(float* out, int count) {
  const int requested = requestedHz_.load();
  if (requested > 0) soundingHz_ = requested;
  const float targetGain = requested > 0 ? 1.0f : 0.0f;
  const double phaseStep = static_cast<double>(soundingHz_) / sampleRate_;
  for (int i = 0; i < count; ++i) {
    if (gain_ < targetGain) gain_ = std::min(targetGain, gain_ + rampStep_);
    if (gain_ > targetGain) gain_ = std::max(targetGain, gain_ - rampStep_);
    if (gain_ == 0.0f) {
      // Silent: the next tone starts at the beginning of a period.
      phase_ = 0;
      out[i] = 0.0f;
      continue;
    }
    out[i] = (phase_ < 0.5 ? kAmplitude : -kAmplitude) * gain_;
    phase_ += phaseStep;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

}  // namespace zerath
