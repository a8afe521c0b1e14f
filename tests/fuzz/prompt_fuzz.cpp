// Any stream of key codes at any of the four number prompts: the prompt
// returns only values its use accepts, and never draws outside its rows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "activities/prompt.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/virtual_clock.h"
#include "platform/raster.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Use {
  int16_t y, fieldX;
  int maxLength;
  zerath::NumberKind kind;
  bool (*accept)(double);
};

const Use kUses[] = {
    {20, 532, 5, zerath::NumberKind::Decimal, [](double v) { return v == 0 || (v >= 0.1 && v <= 100); }},
    {20, 260, 5, zerath::NumberKind::Decimal, [](double v) { return v >= 0 && v < 1000; }},
    {20, 436, 2, zerath::NumberKind::Whole, [](double v) { return v >= 1 && v <= 59; }},
    {290, 364, 5, zerath::NumberKind::Decimal, [](double v) { return v >= 0 && v < 1000; }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zerath;
  if (size == 0) return 0;
  const Use& use = kUses[data[0] % 4];
  VirtualClock clock;
  std::deque<ScriptedKey> keys;
  for (size_t i = 1; i < size; ++i) keys.push_back({data[i], 0});
  ScriptedKeyboard keyboard(clock, keys);
  Raster raster;
  try {
    double v = promptNumber(raster, keyboard, "Number: ", use.y, use.fieldX, use.maxLength,
                            use.kind, use.accept);
    check(std::isfinite(v) && use.accept(v));
    if (use.kind == NumberKind::Whole) check(v == std::floor(v));
  } catch (const QuitRequest&) {
    // The keys ran out before an accepted value: the prompt was still waiting.
  }
  // Nothing but the prompt's own rows was touched.
  for (int y = 0; y < kScreenHeight; ++y)
    if (y < use.y || y > use.y + 7)
      for (int x = 0; x < kScreenWidth; ++x) check(raster.GetPixel(x, y) == 0);
  return 0;
}
