// Any stream of key codes at any of the four number prompts: the prompt
// returns only values its use accepts, and never draws outside its rows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "activities/prompt.h"
#include "core/raster.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/virtual_clock.h"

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
    {20, 532, 5, zerath::NumberKind::Decimal,
     [](double v) { return v == 0 || (v >= 0.1 && v <= 100); }},
    {20, 260, 5, zerath::NumberKind::Decimal, [](double v) { return v >= 0 && v < 1000; }},
    {20, 436, 2, zerath::NumberKind::Whole, [](double v) { return v >= 1 && v <= 59; }},
    {290, 364, 5, zerath::NumberKind::Decimal, [](double v) { return v >= 0 && v < 1000; }},
};

constexpr char kPrompt[] = "Number: ";
constexpr int kAdvance = 8;  // pixels from one character to the next

// Whether every pixel of the rectangle (corners inclusive, clipped to the
// surface) is colour 0.  Kept out of the coverage instrumentation: a
// compare per pixel would cost most of a run and teach the fuzzer nothing.
__attribute__((no_sanitize("coverage"))) bool blank(const zerath::Raster& raster, int x0, int y0,
                                                    int x1, int y1) {
  const uint8_t* pixels = raster.pixels().data();
  const int left = x0 < 0 ? 0 : x0, top = y0 < 0 ? 0 : y0;
  const int right = x1 >= zerath::kScreenWidth ? zerath::kScreenWidth - 1 : x1;
  const int bottom = y1 >= zerath::kScreenHeight ? zerath::kScreenHeight - 1 : y1;
  unsigned any = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) any |= pixels[y * zerath::kScreenWidth + x];
  return any == 0;
}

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
    double v = promptNumber(raster, keyboard, kPrompt, use.y, use.fieldX, use.maxLength, use.kind,
                            use.accept);
    check(std::isfinite(v) && use.accept(v));
    if (use.kind == NumberKind::Whole) check(v == std::floor(v));
  } catch (const QuitRequest&) {
    // The keys ran out before an accepted value: the prompt was still waiting.
  }
  // Nothing but the prompt's own rows was touched, and in them nothing
  // between the prompt and the field, nor beyond the field's longest text:
  // the entry never holds more than its length.
  const int promptEnd = 20 + kAdvance * static_cast<int>(sizeof kPrompt - 1);
  const int fieldEnd = use.fieldX + kAdvance * use.maxLength;
  check(blank(raster, 0, 0, kScreenWidth - 1, use.y - 1));
  check(blank(raster, 0, use.y + 8, kScreenWidth - 1, kScreenHeight - 1));
  check(blank(raster, promptEnd, use.y, use.fieldX - 1, use.y + 7));
  check(blank(raster, fieldEnd, use.y, kScreenWidth - 1, use.y + 7));
  return 0;
}
