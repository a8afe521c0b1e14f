#include "core/rounding.h"
#include "meteors/meteor.h"
#include "meteors/meteor_path.h"

namespace zerath {

// Keeps no state between ticks: each call repaints, for every colour step
// from the class down to 0, the one segment due for that step; the screen
// holds the trail in between.  Brightest first, so the dimmer paint wins
// where segments touch.
void drawMeteor(Meteor& meteor, int32_t tick, Raster& raster) {
  const int16_t d = static_cast<int16_t>(tick - meteor.start_tick + 1);
  const int b = meteor.brightness;
  for (int n = b; n >= 0; --n) {
    const int c = 14 - (b - n);
    const int e = d - trailLags[c] * meteor.train_step;
    if (e < 1 || e > meteor.duration) continue;
    const Segment s = pathSegment(meteor, e);
    if (n == 12 && b > 12) {
      // Black out the wide line a class-14 head may have left before the
      // thin, dimmer one goes over it.
      raster.SetColor(0);
      raster.SetLineStyle(3);
      if (s.visible) drawSegment(raster, s);
    }
    const int J = roundToInt(10.0 * e / meteor.duration);
    const int K = roundToInt(meteor.light_curve[J] * n);
    raster.SetColor(K);
    raster.SetLineStyle(K >= 14 ? 3 : 1);
    if (s.visible) {
      meteor.drawn = true;
      drawSegment(raster, s);
    }
  }
  raster.SetLineStyle(1);
}

}  // namespace zerath
