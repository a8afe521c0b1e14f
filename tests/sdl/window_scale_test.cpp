#include "platform/sdl/window_scale.h"

#include <gtest/gtest.h>

namespace zerath {
namespace {

constexpr WindowFrame kOpenbox{20, 1, 5, 1};  // top, left, bottom, right

TEST(WindowScale, TheFrameCountsInTheFit) {
  struct Case {
    int w, h;
    WindowFrame frame;
    int scale;
  } cases[] = {
      {1280, 960, {}, 2},         // 2x fills the screen exactly without a frame
      {1280, 960, kOpenbox, 1},   // and not with one
      {1280, 992, kOpenbox, 1},   // a side border of one pixel is too much
      {1920, 1016, kOpenbox, 2},  // 1282 x 985 fits
      {1920, 984, kOpenbox, 1},   // 985 rows do not
      {1920, 985, kOpenbox, 2},   // exactly
      {2560, 1440, {30, 4, 4, 4}, 2},
      {1930, 1475, {30, 4, 4, 4}, 3},
      {600, 400, kOpenbox, 1},  // never below 1, even where 1x does not fit
      {100, 10, {500, 500, 500, 500}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(windowScale(c.w, c.h, c.frame), c.scale)
        << c.w << "x" << c.h << " frame " << c.frame.top << "," << c.frame.left << ","
        << c.frame.bottom << "," << c.frame.right;
}

TEST(WindowScale, TheFramedWindowIsCentredInTheUsableArea) {
  struct Case {
    DesktopArea usable;
    WindowFrame frame;
    int w, h;
    WindowPosition at;
  } cases[] = {
      // The frame's 1282 x 985 pixels in the middle of 1920 x 1016.
      {{0, 0, 1920, 1016}, kOpenbox, 1280, 960, {319 + 1, 15 + 20}},
      // A panel on the left and one on top move the area's corner.
      {{48, 30, 1872, 1050}, kOpenbox, 1280, 960, {48 + 295 + 1, 30 + 32 + 20}},
      // No frame: the inside itself is centred.
      {{0, 0, 1280, 1024}, {}, 1280, 960, {0, 32}},
      // Larger than the area: the title bar stays on the screen.
      {{0, 0, 600, 400}, kOpenbox, 640, 480, {1, 20}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(windowPosition(c.usable, c.frame, c.w, c.h), c.at)
        << c.usable.width << "x" << c.usable.height << "+" << c.usable.x << "+" << c.usable.y;
}

}  // namespace
}  // namespace zerath
