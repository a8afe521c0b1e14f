#include "display/icon.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zerath::icon {
namespace {

uint8_t alphaAt(const std::vector<uint8_t>& rgba, int size, int x, int y) {
  return rgba[(static_cast<size_t>(y) * size + x) * 4 + 3];
}

// The icon is a tile on a transparent ground: every corner pixel is fully
// transparent, the middle and the middles of the edges fully opaque, and
// the rounded edge between them smoothed by partly opaque pixels.
TEST(Icon, IsAnOpaqueTileWithTransparentCorners) {
  for (int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const auto rgba = drawIcon(size);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(size) * size * 4);
    const int last = size - 1, mid = size / 2;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
      EXPECT_EQ(alphaAt(rgba, size, x, y), 0) << x << "," << y;
    for (auto [x, y] : {std::pair{mid, mid}, {mid, 0}, {0, mid}, {mid, last}, {last, mid}})
      EXPECT_EQ(alphaAt(rgba, size, x, y), 255) << x << "," << y;
    int partly = 0;
    for (int x = 0; x < size; ++x) {
      const uint8_t a = alphaAt(rgba, size, x, size / 20);
      partly += a > 0 && a < 255;
    }
    EXPECT_GT(partly, 0) << "the rounded edge is not smoothed";
  }
}

TEST(Icon, RefusesSizesOutsideItsRange) {
  EXPECT_THROW(drawIcon(kSmallest - 1), std::invalid_argument);
  EXPECT_THROW(drawIcon(kLargest + 1), std::invalid_argument);
}

}  // namespace
}  // namespace zerath::icon
