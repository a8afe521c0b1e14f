// The honest pause: a run that nobody can see (a page behind another tab, a
// minimised window) stops at the end of its tick.  The time it is hidden is
// no part of the run, since every length and mark counts ticks; once a key
// is pressed the sky is back as it was and the ticks go on from then.
#include <array>
#include <cstring>
#include <string>

#include "display/text.h"
#include "engine/engine_steps.h"

namespace zerath {

namespace {

constexpr int kCharWidth = 8;
// The band the sentence takes, a little taller than the font, mid-sky.
constexpr int kBandTop = kScreenHeight / 2 - 8;
constexpr int kBandRows = 16;
constexpr int kTextOffset = 4;
constexpr int kTextColour = 15;

using Band = std::array<uint8_t, kScreenWidth * kBandRows>;

Band copyBand(const Raster& raster) {
  Band band;
  std::memcpy(band.data(), raster.pixels().data() + size_t{kBandTop} * kScreenWidth, band.size());
  return band;
}

void fillBand(Raster& raster, const Band& band) {
  for (int row = 0; row < kBandRows; ++row)
    for (int x = 0; x < kScreenWidth; ++x)
      raster.putPixel(x, kBandTop + row, band[static_cast<size_t>(row) * kScreenWidth + x]);
}

// The sentence on a dark band across the sky, in the raster's own font.
void drawSentence(Raster& raster, const std::string& sentence) {
  fillBand(raster, Band{});
  const int colour = raster.getColor();
  raster.setColor(kTextColour);
  const int width = static_cast<int>(sentence.size()) * kCharWidth;
  drawText(raster, static_cast<int16_t>((kScreenWidth - width) / 2),
           static_cast<int16_t>(kBandTop + kTextOffset), sentence);
  raster.setColor(colour);
}

}  // namespace

std::string pauseSentence(const char* surface) {
  return std::string("Paused while the ") + surface + " was hidden: press a key to go on";
}

void pauseWhileHidden(World& world) {
  Platform& p = world.platform;
  if (p.display.shown()) return;
  world.trace("paused");
  if (world.beepOn) p.speaker.toneOff();
  const Band under = copyBand(world.raster());
  drawSentence(world.raster(), pauseSentence(p.display.surfaceName()));
  {
    KeysWanted any(p.keyboard, KeyWanted::Any);
    waitForKey(p.keyboard);  // presents the sentence, then waits
  }
  fillBand(world.raster(), under);
  p.display.present();
  if (world.beepOn) p.speaker.toneOn(1000);
  p.clock.restartPacing();
  world.trace("resumed");
}

}  // namespace zerath
