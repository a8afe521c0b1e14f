// The simulated clock in the lower left corner, and the beep at the marks
// of a continuous test.
#include <string>

#include "core/minute_marks.h"
#include "display/palette.h"
#include "display/text.h"
#include "engine/engine_steps.h"
#include "engine/frame_engine.h"

namespace zerath {

// Minutes are not limited: from 100 minutes on they take three digits.
// Made by hand, not by a printf: it runs every tick, first after the
// program wakes, where formatting's large code is rarely in the cache.
std::string clockText(int32_t hs) {
  const int32_t seconds = hs / 100;
  std::string text = std::to_string(seconds / 60);
  if (text.size() < 2) text.insert(0, 1, '0');
  for (const int32_t twoDigits : {seconds % 60, hs % 100}) {
    text += ':';
    text += static_cast<char>('0' + twoDigits / 10);
    text += static_cast<char>('0' + twoDigits % 10);
  }
  return text;
}

void drawClock(World& world) {
  if (!world.options.show_clock) return;
  Raster& raster = world.raster();
  setSolidFill(raster);
  raster.bar(10, 470, 73, 477);
  raster.setColor(15);
  drawText(raster, 10, 470, clockText(world.options.speed * world.currentTick));
}

// On at m:30:00; off on the first later tick 10 div speed hundredths on,
// which is 10, 3 or 1 ticks for speed 1, 2 or 3.
void updateBeep(World& world) {
  if (!world.options.beep || world.activity != Activity::ContinuousRun) return;
  int16_t speed = world.options.speed;
  const int64_t hundredths = int64_t{speed} * world.currentTick;
  if (isMark(hundredths)) {
    world.platform.speaker.toneOn(1000);
    if (!world.beepOn) world.trace("beep_on");
    world.beepOn = true;
  } else if (world.beepOn && hundredthsInMinute(hundredths) >= kMarkHundredths + 10 / speed) {
    silenceBeep(world);
  }
}

void silenceBeep(World& world) {
  if (!world.beepOn) return;
  world.platform.speaker.toneOff();
  world.beepOn = false;
  world.trace("beep_off");
}

}  // namespace zerath
