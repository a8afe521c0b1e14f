#include <cstdio>
#include <string>

#include "activities/activities.h"
#include "activities/dialogue.h"
#include "activities/prompt.h"
#include "platform/keyboard.h"

namespace zerath {

namespace {

// 100 / speed with no decimal places, as the prompt shows the upper bound.
std::string boundText(int16_t speed) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f", 100.0 / speed);
  return text;
}

}  // namespace

void trainingDialogue(World& world) {
  world.raster().clearViewPort();
  const int16_t speed = world.options.speed;
  // The upper limit is the unrounded quotient: 33.3 passes at speed 3.
  const double highest = 100.0 / speed;
  const std::string prompt =
      "Number of meteors per second (0.1 ... " + boundText(speed) + ", 0 to quit training): ";
  const double rate = askNumber(world, prompt, 20, 532, kEstimateLength, NumberKind::Decimal,
                                [&](double v) { return v == 0 || (v >= 0.1 && v <= highest); });
  if (rate == 0) {
    world.activity = Activity::Menu;
    return;
  }
  world.meanInterval = rateToInterval(rate, speed);
  drawDialogueText(world, 35, "Press any key to start the simulation.");
  drawDialogueText(world, 50, "Press again any key to stop the simulation afterwards.");
  waitForKey(world.platform.keyboard);
  redrawSky(world);
  world.activity = Activity::Training;
}

}  // namespace zerath
