#include "platform/sdl/tone_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zerath {
namespace {

constexpr int kRate = 48000;
constexpr int kRampSamples = 144;  // 3 ms at 48 kHz

std::vector<float> render(ToneGenerator& tone, int count) {
  std::vector<float> out(static_cast<size_t>(count), 99.0f);
  tone.fill(out.data(), count);
  return out;
}

float largestStep(const std::vector<float>& s) {
  float step = 0;
  for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::fabs(s[i] - s[i - 1]));
  return step;
}

TEST(ToneGenerator, SilentUntilATone) {
  ToneGenerator tone(kRate);
  for (float v : render(tone, 500)) EXPECT_EQ(v, 0.0f);
}

TEST(ToneGenerator, FadesInToASquareWaveOfTheFrequency) {
  ToneGenerator tone(kRate);
  tone.setTone(750);  // a period of 64 samples
  const auto s = render(tone, 4800);
  EXPECT_LT(std::fabs(s[0]), 0.01f) << "the tone must not start with a jump";
  EXPECT_LT(std::fabs(s[20]), ToneGenerator::kAmplitude / 2);
  // After the ramp: half a period high, half a period low, at full amplitude.
  for (int i = 480; i < 4800; ++i) {
    const float expected = (i % 64) < 32 ? ToneGenerator::kAmplitude : -ToneGenerator::kAmplitude;
    ASSERT_FLOAT_EQ(s[static_cast<size_t>(i)], expected) << "sample " << i;
  }
}

TEST(ToneGenerator, FadesOutWithoutAClick) {
  ToneGenerator tone(kRate);
  tone.setTone(440);
  render(tone, 2000);
  tone.setTone(0);
  const auto s = render(tone, 1000);
  // The ramp stretches the fade over the ramp time: no sample jumps by more
  // than the square wave's own edge would at that gain.
  EXPECT_GT(std::fabs(s[kRampSamples / 4]), 0.0f) << "the tone fades, it does not stop dead";
  for (size_t i = kRampSamples + 1; i < s.size(); ++i) ASSERT_EQ(s[i], 0.0f) << "sample " << i;
  float peak = 0;
  for (size_t i = kRampSamples / 2; i < s.size(); ++i) peak = std::max(peak, std::fabs(s[i]));
  EXPECT_LE(peak, ToneGenerator::kAmplitude * 0.51f);
}

TEST(ToneGenerator, SwitchingOnStartsEveryToneAtTheSameGentleEdge) {
  ToneGenerator tone(kRate);
  tone.setTone(2000);
  const auto first = render(tone, 10);
  tone.setTone(0);
  render(tone, 1000);
  tone.setTone(2000);
  const auto second = render(tone, 10);
  EXPECT_EQ(first, second);
  EXPECT_LT(largestStep(first), 0.01f);
}

TEST(ToneGenerator, FrequencyAboveHalfTheRateIsCappedNotAliased) {
  ToneGenerator tone(kRate);
  tone.setTone(1'000'000);
  const auto s = render(tone, 1000);
  // Capped at 24 kHz: the sign alternates every sample after the ramp.
  for (size_t i = 200; i < s.size(); ++i) ASSERT_LT(s[i] * s[i - 1], 0.0f) << "sample " << i;
}

}  // namespace
}  // namespace zerath
