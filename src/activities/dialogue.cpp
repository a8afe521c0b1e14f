/*
 * Helpers shared by the dialogues: text that is both drawn and passed to the display's say, the
 * sky redrawn from the stored stars, and the storing of an accepted estimate.
 */
#include "activities/dialogue.h"

#include "activities/results_block.h"
#include "activities/results_log.h"
#include "display/stars.h"
#include "display/text.h"

namespace zerath {

void drawDialogueText(World& world, int16_t y, std::string_view text) {
  world.raster().setColor(15);
  drawText(world.raster(), 20, y, text);
  world.platform.display.say(text);
}

void redrawSky(World& world) {
  world.raster().clearViewPort();
  drawAllStars(world.stars, world.options.num_stars, world.raster());
}

void recordEstimate(World& world, int index, double estimated, std::string_view typed) {
  // index counts from 1 and its entry must already exist with simulated set, since the relative
  // error is worked out from it.
  TestResult& result = world.results[static_cast<size_t>(index - 1)];
  result.estimated = estimated;
  result.typed = std::string(typed);
  result.relative_error = relativeError(result.simulated, estimated);
  result.complete = true;
  world.trace("result", {{"index", index},
                         {"simulated", result.simulated},
                         {"estimated", result.estimated},
                         {"relative_error", result.relative_error}});
  if (world.audience) world.audience->estimateRecorded(index, result.simulated, estimated);
  // Comes last, when the entry is filled and marked complete.
  keepResults(world);
}

// Takes 0 but not 1000; NaN fails both comparisons.
bool isValidEstimate(double value) { return value >= 0 && value < 1000; }

}  // namespace zerath
