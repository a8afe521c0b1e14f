#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "meteors/meteor.h"
#include "recording_raster.h"

namespace zerath {
namespace {

using test_support::LineCall;
using test_support::PaletteCall;
using test_support::RecordingRaster;
using test_support::segmentOf;
using test_support::straightMeteor;

const PaletteCall kFlashOn{0, 2, 2, 2};
const PaletteCall kFlashOff{0, 0, 0, 0};

Meteor brightMeteor(int duration, int trainStep, int x = 20, int y = 200) {
  Meteor m = straightMeteor(15, duration, trainStep, x, y);
  m.pixels_per_tick = 2;
  return m;
}

// Row offsets (screen rows, relative to the path) of the lines drawn over
// segment e in colour `colour` and thickness `thickness`, in drawing order.
std::vector<int> offsets(const Meteor& m, const RecordingRaster& raster, int e, int colour,
                         int thickness) {
  std::vector<int> rows;
  for (const LineCall& l : raster.lines)
    if (segmentOf(m, l) == e && l.colour == colour && l.thickness == thickness)
      rows.push_back(l.y1 - (479 - m.y));
  return rows;
}

// The head: one thick line up to d = h, two in the second half, three in
// the flare of the last two ticks; h = round(duration / 2) with halves to even.
TEST(DrawBrightMeteor, HeadWidensThroughTheFlight) {
  struct Case {
    int duration, h;
  } cases[] = {{60, 30}, {61, 30}, {63, 32}};
  for (const auto& c : cases) {
    Meteor m = brightMeteor(c.duration, 2);
    bool flash = false;
    RecordingRaster raster;
    for (int d = 1; d <= c.duration; ++d) {
      raster.forget();
      drawBrightMeteor(m, m.start_tick + d - 1, raster, flash);
      std::vector<int> expected;
      if (d <= c.h)
        expected = {0};
      else if (d <= c.duration - 2)
        expected = {-1, 1};
      else
        expected = {-2, 0, 2};
      EXPECT_EQ(offsets(m, raster, d, 15, 3), expected) << "duration " << c.duration << " d " << d;
      EXPECT_EQ(raster.getLineThickness(), 1);
    }
  }
}

// What happens to one segment over the life of the train, in drawing order.
TEST(DrawBrightMeteor, TrainFadesAtTheBrightLagsAndRemovesEachShape) {
  const int lags[16] = {140, 115, 95, 80, 67, 55, 44, 35, 27, 20, 15, 11, 7, 4, 2, 0};
  const int duration = 60, trainStep = 2, h = 30;
  for (int e : {5, 40, 58, 60}) {
    Meteor m = brightMeteor(duration, trainStep);
    bool flash = false;
    RecordingRaster raster;
    std::vector<std::pair<int, LineCall>> seen;
    for (int d = 1; d <= duration + 140 * trainStep + 2; ++d) {
      raster.forget();
      drawBrightMeteor(m, m.start_tick + d - 1, raster, flash);
      for (const LineCall& l : raster.lines)
        if (segmentOf(m, l) == e) seen.push_back({d, l});
    }
    // Expected, built step by step from the lag table.
    std::vector<std::pair<int, int>> expected;  // (d, colour * 100 + thickness * 10 + offset + 2)
    auto add = [&](int d, int colour, int thickness, std::initializer_list<int> rows) {
      for (int k : rows) expected.push_back({d, colour * 100 + thickness * 10 + k + 2});
    };
    const int dHead = e;
    if (dHead <= h)
      add(dHead, 15, 3, {0});
    else if (dHead > duration - 2)
      add(dHead, 15, 3, {-2, 0, 2});
    else
      add(dHead, 15, 3, {-1, 1});
    const int d14 = e + 2 * trainStep;
    if (d14 > h) {
      if (d14 > duration - 3)
        add(d14, 0, 3, {2, 0, -2});
      else
        add(d14, 0, 3, {1, -1});
    }
    add(d14, 14, 3, {0});
    const int d13 = e + 4 * trainStep;
    add(d13, 0, 3, {0});
    add(d13, 13, 1, {0});
    for (int n = 12; n >= 0; --n) add(e + lags[n] * trainStep, n, 1, {0});

    std::vector<std::pair<int, int>> actual;
    for (auto& [d, l] : seen)
      actual.push_back({d, l.colour * 100 + l.thickness * 10 + (l.y1 - (479 - m.y)) + 2});
    EXPECT_EQ(actual, expected) << "segment " << e;
    // The whole train is gone: nothing is left on the sky.
    for (int px : raster.pixels()) ASSERT_EQ(px, 0);
  }
}

TEST(DrawBrightMeteor, FlashStartsInTheFlareAndEndsWithTheFirstStep14AtTheEnd) {
  struct Case {
    int duration, trainStep, onAt, offAt;
  } cases[] = {
      {60, 1, 59, 60},  // normally on at duration - 1, off one tick later
      {60, 3, 59, 60},
      {20, 12, 19, 25},  // 2 train_step >= duration: off at 2 train_step + 1
      {20, 10, 19, 21},
  };
  for (const auto& c : cases) {
    Meteor m = brightMeteor(c.duration, c.trainStep);
    bool flash = false;
    RecordingRaster raster;
    std::map<int, std::vector<PaletteCall>> calls;
    for (int d = 1; d <= c.duration + 140 * c.trainStep + 2; ++d) {
      raster.forget();
      drawBrightMeteor(m, m.start_tick + d - 1, raster, flash);
      if (!raster.palette.empty()) calls[d] = raster.palette;
      if (d == c.onAt) {
        EXPECT_TRUE(flash);
        EXPECT_EQ(raster.shownColour(0), (Rgb6{2, 2, 2}));
      }
    }
    SCOPED_TRACE(::testing::Message()
                 << "duration " << c.duration << " train_step " << c.trainStep);
    const std::map<int, std::vector<PaletteCall>> expected = {{c.onAt, {kFlashOn}},
                                                              {c.offAt, {kFlashOff}}};
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(flash);
    EXPECT_EQ(raster.shownColour(0), (Rgb6{0, 0, 0}));
  }
}

// A flare whose head is off the screen starts no flash; the flash end still
// happens while the step-14 segment is off the screen.
TEST(DrawBrightMeteor, FlashAndVisibility) {
  // Leaves the screen at x = 640 around segment 21.
  Meteor gone = brightMeteor(60, 1, 600);
  bool flash = false;
  RecordingRaster raster;
  for (int d = 1; d <= 60 + 142; ++d)
    drawBrightMeteor(gone, gone.start_tick + d - 1, raster, flash);
  EXPECT_TRUE(raster.palette.empty());
  EXPECT_FALSE(flash);
  EXPECT_TRUE(gone.drawn);

  // Another meteor's flash is on; this one, off the screen, still ends it.
  Meteor hidden = brightMeteor(60, 1, 700);
  flash = true;
  raster.forget();
  for (int d = 1; d <= 60; ++d) drawBrightMeteor(hidden, hidden.start_tick + d - 1, raster, flash);
  EXPECT_EQ(raster.palette, (std::vector<PaletteCall>{kFlashOff}));
  EXPECT_FALSE(flash);
  EXPECT_FALSE(hidden.drawn);
}

// While one meteor's flash is on, a second neither sets it again nor starts
// its own; the first to reach its flash end turns it off.
TEST(DrawBrightMeteor, OverlappingFlashesSetAndResetThePaletteOnce) {
  Meteor first = brightMeteor(20, 12, 20, 100);    // on at its d 19, off at d 25
  Meteor second = brightMeteor(60, 1, 20, 300);    // flare at its d 59 and 60
  second.start_tick = first.start_tick + 20 - 58;  // its d 59 is the first's d 21
  bool flash = false;
  RecordingRaster raster;
  std::vector<std::pair<int, PaletteCall>> calls;
  const int firstTick = std::min(first.start_tick, second.start_tick);
  for (int t = firstTick; t <= first.start_tick + 20 + 12 * 140 + 2; ++t) {
    raster.palette.clear();
    drawBrightMeteor(first, t, raster, flash);  // slot order: first, then second
    drawBrightMeteor(second, t, raster, flash);
    for (const auto& p : raster.palette) calls.push_back({t - first.start_tick + 1, p});
  }
  // On with the first's flare at its d 19, off with the second's flash end at
  // its d 60, which is the first's d 22.
  EXPECT_EQ(calls, (std::vector<std::pair<int, PaletteCall>>{{19, kFlashOn}, {22, kFlashOff}}));
  EXPECT_FALSE(flash);
}

// A flash that outlives its meteor stays until a later meteor reaches its flash end.
TEST(DrawBrightMeteor, AFlashLeftOnEndsWithTheNextMeteor) {
  Meteor discarded = brightMeteor(60, 1);
  bool flash = false;
  RecordingRaster raster;
  for (int d = 1; d <= 59; ++d)
    drawBrightMeteor(discarded, discarded.start_tick + d - 1, raster, flash);
  ASSERT_TRUE(flash);
  Meteor next = brightMeteor(30, 1, 20, 300);
  raster.forget();
  for (int d = 1; d <= 29; ++d) drawBrightMeteor(next, next.start_tick + d - 1, raster, flash);
  EXPECT_TRUE(raster.palette.empty()) << "the flare of the next meteor must not set it again";
  drawBrightMeteor(next, next.start_tick + 29, raster, flash);
  EXPECT_EQ(raster.palette, (std::vector<PaletteCall>{kFlashOff}));
}

}  // namespace
}  // namespace zerath
