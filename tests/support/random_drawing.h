#pragma once
// Random drawing for the tests that compare a picture kept up to date from
// the raster's marks with one made whole: every operation of the raster,
// with coordinates reaching beyond every edge, and palette changes.
#include "core/random.h"
#include "core/raster.h"

namespace zerath::test_support {

// One random drawing operation, with coordinates reaching beyond every edge.
inline void drawSomething(Raster& r, Random& random) {
  auto x = [&] { return random.randomBelow(kScreenWidth + 80) - 40; };
  auto y = [&] { return random.randomBelow(kScreenHeight + 80) - 40; };
  switch (random.randomBelow(9)) {
    case 0:
    case 1:
      r.setColor(random.randomBelow(kColours));
      r.setLineStyle(random.randomBelow(2) ? kThickLine : kThinLine);
      r.line(x(), y(), x(), y());
      break;
    case 2: r.circle(x(), y(), random.randomBelow(10)); break;
    case 3:
    case 4: r.putPixel(x(), y(), random.randomBelow(kColours)); break;
    case 5: {
      const int left = x(), top = y();
      r.setFillPattern({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, random.randomBelow(4));
      r.bar(left, top, left + random.randomBelow(60), top + random.randomBelow(20));
      break;
    }
    case 6:
      // The flash: entry 0 grey and back, as bright meteors switch it.
      r.setRgbPalette(0, random.randomBelow(2) * 2, 2, 2);
      break;
    case 7:
      if (random.randomBelow(20) == 0) r.clearViewPort();
      break;
    default: r.setRgbPalette(random.randomBelow(kColours), 63, random.randomBelow(64), 9); break;
  }
}

}  // namespace zerath::test_support
