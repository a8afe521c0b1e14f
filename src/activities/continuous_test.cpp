#include <cstdio>
#include <string>

#include "activities/activities.h"
#include "activities/dialogue.h"
#include "activities/prompt.h"
#include "platform/keyboard.h"

namespace zerath {

namespace {

constexpr int kPageLength = 20;

void drawInstructions(World& world) {
  drawDialogueText(world, 50, "You need to estimate the activity every minute starting");
  drawDialogueText(world, 65, "from 00:30:00! Please, keep the numbers in mind or note");
  drawDialogueText(world, 80, "them somewhere, as you are asked for them only at the");
  drawDialogueText(world, 95, "end of the simulation.");
  drawDialogueText(world, 125, "You can quit the simulation at any time with ESC.");
  drawDialogueText(world, 155, "Press any key to start the test.");
}

// One random rate per minute, each minute half way from the last towards a
// new draw; the entries beyond testCount hold them until the estimates.
// The start and end values are drawn after the minutes, in that order.
void buildProfile(World& world) {
  const int n = world.runMinutes;
  const int16_t speed = world.options.speed;
  const size_t base = static_cast<size_t>(world.testCount);
  // Entries beyond testCount left by an abandoned test go first, so that
  // every minute of this one starts as a fresh, incomplete entry.
  world.results.resize(base);
  world.results.resize(base + static_cast<size_t>(n));
  double smoothed = 0;
  for (int i = 1; i <= n; ++i) {
    const double x = randomTestRate(world.random, speed);
    smoothed = i == 1 ? x : (smoothed + x) / 2;
    world.results[base + static_cast<size_t>(i) - 1].simulated = smoothed;
    world.activityProfile[static_cast<size_t>(i)] = rateToInterval(smoothed, speed);
  }
  world.activityProfile[0] = rateToInterval(randomTestRate(world.random, speed), speed);
  world.activityProfile[static_cast<size_t>(n) + 1] =
      rateToInterval(randomTestRate(world.random, speed), speed);
}

std::string minutePrompt(int minute) {
  char hh[8];
  std::snprintf(hh, sizeof hh, "%02d", (minute - 1) % 100);
  return std::string("Number of meteors per second at ") + hh + ":30:00 : ";
}

}  // namespace

void continuousSetup(World& world) {
  world.raster().clearViewPort();
  const double minutes =
      askNumber(world, "How many minutes shall the simulation run [1..59] ? ", 20, 436, 2,
                NumberKind::Whole, [](double v) { return v >= 1 && v <= 59; });
  world.runMinutes = static_cast<int32_t>(minutes);
  drawInstructions(world);
  if (world.audience) world.audience->continuousStartShown();
  waitForKey(world.platform.keyboard);
  redrawSky(world);
  buildProfile(world);
  world.meanInterval = world.activityProfile[0];
  world.activity = Activity::ContinuousRun;
}

// testCount grows with every accepted minute rather than after the last:
// nothing reads it in between, and a quit request half way through then
// still saves the minutes already estimated.
void continuousEstimates(World& world) {
  world.raster().setColor(15);
  const int base = world.testCount;
  for (int i = 1; i <= world.runMinutes; ++i) {
    if (i % kPageLength == 1) world.raster().clearViewPort();
    const int16_t y = static_cast<int16_t>(5 + 15 * ((i - 1) % kPageLength));
    std::string typed;
    const double estimate = askNumber(world, minutePrompt(i), y, 364, kEstimateLength,
                                      NumberKind::Decimal, isValidEstimate, &typed);
    world.testCount = static_cast<int16_t>(base + i);
    recordEstimate(world, base + i, estimate, typed);
  }
  world.activity = Activity::Menu;
}

}  // namespace zerath
