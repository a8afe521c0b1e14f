#include <optional>
#include <string>

#include "activities/activities.h"
#include "activities/dialogue.h"
#include "activities/prompt.h"
#include "platform/keyboard.h"

namespace zerath {

namespace {

std::string nextTestNumber(const World& world) { return std::to_string(world.testCount + 1); }

// Takes the next entry of the results for a new random rate.  Entries left
// beyond testCount by an abandoned continuous test are dropped first.
void prepareTest(World& world) {
  world.results.resize(static_cast<size_t>(world.testCount));
  TestResult result;
  result.simulated = randomTestRate(world.random, world.options.speed);
  world.results.push_back(result);
  ++world.testCount;
  world.meanInterval = rateToInterval(result.simulated, world.options.speed);
  world.activity = Activity::SingleTest;
}

// The estimate typed by the user alone; returns the key that follows it.
int estimateAlone(World& world) {
  world.raster().clearViewPort();
  std::string typed;
  const double estimate = askNumber(world, "Number of meteors per second: ", 20, 260,
                                    kEstimateLength, NumberKind::Decimal, isValidEstimate, &typed);
  recordEstimate(world, world.testCount, estimate, typed);
  drawDialogueText(world, 35, "Press ESC to quit test.");
  drawDialogueText(world, 50, "Press any other key for test No. " + nextTestNumber(world) + ".");
  return waitForKey(world.platform.keyboard);
}

}  // namespace

void startSingleTest(World& world) {
  world.raster().clearViewPort();
  drawDialogueText(world, 20, "Press any key to start test No. " + nextTestNumber(world) + ".");
  drawDialogueText(world, 35, "If you think you got the number, press again any key!");
  waitForKey(world.platform.keyboard);
  redrawSky(world);
  prepareTest(world);
}

void singleTestEstimate(World& world) {
  const int number = world.testCount;
  std::optional<int> key;
  if (world.audience)
    key = world.audience->collectSingleTest(
        world, number, world.results[static_cast<size_t>(number - 1)].simulated);
  if (!key) key = estimateAlone(world);
  world.raster().clearViewPort();
  if (*key == kKeyEscape) {
    world.activity = Activity::Menu;
    return;
  }
  redrawSky(world);
  prepareTest(world);
}

}  // namespace zerath
