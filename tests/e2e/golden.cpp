/*
 * Compares a screenshot with its stored picture, or replaces the stored one when the environment
 * asks for it. A mismatch is first checked for size, then turned into a difference image and a
 * failure message that gives the pixel count and the first differing position.
 */
#include "golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/png/png_writer.h"
#include "tool_runner.h"

namespace zerath::e2e {

namespace fs = std::filesystem;

namespace {

bool updateRequested() {
  const char* flag = std::getenv("ZERATH_UPDATE_GOLDEN");
  return flag && std::string(flag) == "1";
}

// Differing pixels in red, equal ones a quarter as bright as in the actual picture.
std::vector<uint8_t> differenceImage(const Image& actual, const Image& expected, long& differing,
                                     int& firstX, int& firstY) {
  // Both images must have the same dimensions, since expected is read at actual's offsets; the
  // caller asserts this first.
  std::vector<uint8_t> diff(actual.rgb.size());
  differing = 0;
  for (size_t p = 0; p < actual.rgb.size(); p += 3) {
    bool same = std::equal(&actual.rgb[p], &actual.rgb[p] + 3, &expected.rgb[p]);
    // The counter moves only for differing pixels, so the position is stored once, for the first.
    // In a picture 640 wide, pixel 1285 is (5, 2).
    if (!same && differing++ == 0) {
      firstX = static_cast<int>((p / 3) % static_cast<size_t>(actual.width));
      firstY = static_cast<int>((p / 3) / static_cast<size_t>(actual.width));
    }
    for (int c = 0; c < 3; ++c)
      diff[p + c] = same ? static_cast<uint8_t>(actual.rgb[p + c] / 4) : (c == 0 ? 255 : 0);
  }
  return diff;
}

}  // namespace

void expectMatchesGolden(const fs::path& actual, const std::string& goldenName) {
  fs::path golden = fs::path(ZERATH_SOURCE_DIR) / "tests" / "e2e" / "golden" / goldenName;
  // An update returns before any comparison, so such a run says nothing about whether the picture
  // was right.
  if (updateRequested()) {
    fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
    std::printf("rewrote golden %s\n", golden.c_str());
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; make it with ZERATH_UPDATE_GOLDEN=1";
  Image got = loadImage(actual), want = loadImage(golden);
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(got.width, want.width) << actual;
  ASSERT_EQ(got.height, want.height) << actual;
  if (got.rgb == want.rgb) return;
  long differing = 0;
  int x = 0, y = 0;
  std::vector<uint8_t> diff = differenceImage(got, want, differing, x, y);
  fs::path diffFile = actual.string() + ".diff.png";
  std::string why;
  EXPECT_TRUE(writeRgbPng(diffFile.string(), got.width, got.height, diff, why)) << why;
  ADD_FAILURE() << actual << " differs from " << golden << " in " << differing
                << " pixels, the first at (" << x << ", " << y
                << "); difference image: " << diffFile
                << "; after a deliberate change rerun with ZERATH_UPDATE_GOLDEN=1";
}

}  // namespace zerath::e2e
