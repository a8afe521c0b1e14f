#pragma once
// The speaker's sound: a square wave at the requested frequency, faded in
// and out over a few milliseconds so that switching it makes no click.
// setTone is called by the program's thread, fill by the audio thread.
#include <atomic>

namespace zerath {

class ToneGenerator {
 public:
  static constexpr float kAmplitude = 0.2f;
  static constexpr double kRampSeconds = 0.003;

  explicit ToneGenerator(int sampleRate);
  // The frequency to sound, 0 (or less) for silence.
  void setTone(int hz);
  // Writes count mono samples in -1..1.
  void fill(float* out, int count);

 private:
  std::atomic<int> requestedHz_{0};
  int sampleRate_;
  float rampStep_;
  int soundingHz_ = 0;  // kept while the tone fades out
  double phase_ = 0;    // 0..1 within one period
  float gain_ = 0;
};

}  // namespace zerath
