// The hand-over of frames from the program's thread to the presenter's,
// on a screen that records what it was asked to show.
#include "platform/sdl/presenter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "core/random.h"
#include "platform/sdl/argb_frame.h"
#include "support/random_drawing.h"

namespace zerath {
namespace {

using namespace std::chrono_literals;

struct Shown {
  FramePixels pixels;
  Raster::TouchMarks touched;
  std::array<uint32_t, kColours> argb;
  Picture picture;
  std::thread::id thread;
};

class RecordingScreen : public FrameScreen {
 public:
  bool show(const FramePixels& pixels, const Raster::TouchMarks& touched,
            const std::array<uint32_t, kColours>& argb, Picture picture) override {
    std::unique_lock lock(mutex_);
    shown_.push_back({pixels, touched, argb, picture, std::this_thread::get_id()});
    entered_.notify_all();
    released_.wait(lock, [&] { return !held_; });
    return succeed_;
  }
  std::vector<Shown> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  void fail(bool f) {
    std::lock_guard lock(mutex_);
    succeed_ = !f;
  }
  // Waits until the presenter has begun showing `count` frames.
  bool waitForShows(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return entered_.wait_for(lock, limit, [&] { return shown_.size() >= count; });
  }
  // While held, a show does not return.
  void hold(bool h) {
    {
      std::lock_guard lock(mutex_);
      held_ = h;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_, entered_;
  std::vector<Shown> shown_;
  bool succeed_ = true, held_ = false;
};

constexpr auto kLong = std::chrono::hours(1);  // no frame is ever due by time

bool marked(const Raster::TouchMarks& marks, int x, int y) {
  return (marks[static_cast<size_t>(y)] >> (x / Raster::kTouchWidth) & 1) != 0;
}

TEST(Presenter, ShowsTheWholeRasterFirstThenWhatChangedWithItsMarks) {
  Raster raster;
  raster.putPixel(10, 10, 3);
  raster.takeTouched();  // taken by an earlier window: the first frame is whole anyway
  RecordingScreen screen;
  Presenter presenter(screen, kLong, ShowOn::OwnThread);
  presenter.handOver(raster, Picture::Changes, Timing::NextFrame);
  presenter.waitUntilShown();
  raster.putPixel(200, 300, 9);
  raster.setRgbPalette(9, 63, 0, 0);
  presenter.handOver(raster, Picture::Changes, Timing::AtOnce);
  presenter.waitUntilShown();
  const auto shown = screen.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].picture, Picture::Whole);
  EXPECT_EQ(shown[0].pixels[10 * kScreenWidth + 10], 3);
  EXPECT_NE(shown[0].thread, std::this_thread::get_id());
  EXPECT_EQ(shown[1].picture, Picture::Changes);
  EXPECT_EQ(shown[1].pixels, raster.pixels());
  EXPECT_TRUE(marked(shown[1].touched, 200, 300));
  EXPECT_FALSE(marked(shown[1].touched, 10, 10));
  EXPECT_EQ(shown[1].argb[9], 0xffff0000u);
}

// Frames handed over within a frame of the display wait for the next one,
// merged; a key wait shows them at once.
TEST(Presenter, HoldsFramesBackAndMergesThem) {
  Raster raster;
  RecordingScreen screen;
  Presenter presenter(screen, kLong, ShowOn::OwnThread);
  presenter.handOver(raster, Picture::Changes, Timing::AtOnce);
  presenter.waitUntilShown();
  raster.putPixel(1, 1, 5);
  presenter.handOver(raster, Picture::Changes, Timing::NextFrame);
  raster.putPixel(600, 470, 6);
  presenter.handOver(raster, Picture::Changes, Timing::NextFrame);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(screen.shown().size(), 1u);
  presenter.handOver(raster, Picture::Changes, Timing::AtOnce);
  presenter.waitUntilShown();
  const auto shown = screen.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].pixels, raster.pixels());
  EXPECT_TRUE(marked(shown[1].touched, 1, 1));
  EXPECT_TRUE(marked(shown[1].touched, 600, 470));
}

// An exposed window is drawn whole at once; one that could not be shown is
// tried again, whole, at the next hand-over even if nothing changed.
TEST(Presenter, RedrawsWholeWhenAskedAndAfterAFailure) {
  Raster raster;
  RecordingScreen screen;
  Presenter presenter(screen, kLong, ShowOn::OwnThread);
  presenter.handOver(raster, Picture::Changes, Timing::AtOnce);
  presenter.waitUntilShown();
  presenter.handOver(raster, Picture::Changes, Timing::NextFrame);  // nothing new: nothing shown
  presenter.handOver(raster, Picture::Whole, Timing::NextFrame);
  presenter.waitUntilShown();
  screen.fail(true);
  raster.putPixel(7, 7, 1);
  presenter.handOver(raster, Picture::Changes, Timing::AtOnce);
  presenter.waitUntilShown();
  screen.fail(false);
  presenter.handOver(raster, Picture::Changes, Timing::NextFrame);
  presenter.waitUntilShown();
  const auto shown = screen.shown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1].picture, Picture::Whole);
  EXPECT_EQ(shown[2].picture, Picture::Changes);
  EXPECT_EQ(shown[3].picture, Picture::Whole);
  EXPECT_EQ(shown[3].pixels, raster.pixels());
}

// A tick must not wait for the display: while a frame is being shown, the
// next ones are handed over and the latest is shown after it.
TEST(Presenter, HandingOverNeverWaitsForAFrameBeingShown) {
  Raster raster;
  RecordingScreen screen;
  Presenter presenter(screen, 1ms, ShowOn::OwnThread);
  screen.hold(true);
  presenter.handOver(raster, Picture::Changes, Timing::AtOnce);
  // The later hand-overs must meet a frame that is being shown, not one
  // still waiting to be taken (which they would merge into).
  const bool began = screen.waitForShows(1, 5s);
  if (!began) screen.hold(false);  // let the presenter end
  ASSERT_TRUE(began);
  auto ticks = std::async(std::launch::async, [&] {
    for (int colour = 1; colour <= 3; ++colour) {
      raster.putPixel(320, 240, colour);
      presenter.handOver(raster, Picture::Changes, Timing::NextFrame);
    }
  });
  const bool returned = ticks.wait_for(5s) == std::future_status::ready;
  screen.hold(false);
  ticks.wait();
  EXPECT_TRUE(returned);
  presenter.waitUntilShown();
  const auto shown = screen.shown();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.back().pixels[240 * kScreenWidth + 320], 3);
}

// Without a thread, frames are shown inside the hand-over on the caller's
// thread, and a frame held back by a later hand-over once it is due.
TEST(Presenter, WithoutAThreadShowsOnTheCallersThread) {
  Raster raster;
  RecordingScreen screen;
  Presenter presenter(screen, 200ms, ShowOn::CallersThread);
  presenter.handOver(raster, Picture::Changes, Timing::NextFrame);
  raster.putPixel(2, 2, 4);
  presenter.handOver(raster, Picture::Changes, Timing::NextFrame);
  ASSERT_EQ(screen.shown().size(), 1u);
  std::this_thread::sleep_for(250ms);
  presenter.handOver(raster, Picture::Changes, Timing::NextFrame);
  presenter.waitUntilShown();
  const auto shown = screen.shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].thread, std::this_thread::get_id());
  EXPECT_EQ(shown[1].pixels, raster.pixels());
}

// A screen that draws what it is shown as the window does: scaled into a
// destination, only what changed.
class DrawingScreen : public FrameScreen {
 public:
  bool show(const FramePixels& pixels, const Raster::TouchMarks& touched,
            const std::array<uint32_t, kColours>& argb, Picture picture) override {
    if (picture == Picture::Whole) frame_.invalidate();
    frame_.draw(pixels, touched, argb,
                Destination{image.data(), kScreenWidth, kScreenHeight, kScreenWidth * 4});
    ++shows;
    return true;
  }
  std::vector<uint32_t> image = std::vector<uint32_t>(size_t{kScreenWidth} * kScreenHeight);
  int shows = 0;

 private:
  ScaledFrame frame_;
};

// On the caller's thread the screen draws straight from the raster with
// the marks gathered over the frames held back: every frame shown equals
// the raster converted whole at that moment, the palette included.
TEST(Presenter, OnTheCallersThreadEveryFrameShownEqualsTheRaster) {
  Raster raster;
  Random random(26);
  DrawingScreen screen;
  Presenter presenter(screen, kLong, ShowOn::CallersThread);
  for (int tick = 0; tick < 120; ++tick) {
    for (int i = 0; i < 4; ++i) test_support::drawSomething(raster, random);
    const int before = screen.shows;
    presenter.handOver(raster, tick % 17 == 5 ? Picture::Whole : Picture::Changes,
                       tick % 3 == 0 ? Timing::AtOnce : Timing::NextFrame);
    if (screen.shows == before) continue;
    const std::array<uint32_t, kColours> argb = argbPalette(raster);
    for (size_t p = 0; p < screen.image.size(); ++p)
      ASSERT_EQ(screen.image[p], argb[raster.pixels()[p]]) << "tick " << tick << ", pixel " << p;
  }
  // Shown at the AtOnce and Whole hand-overs (47 of them), the others held
  // back and merged.
  EXPECT_GT(screen.shows, 30);
  EXPECT_LE(screen.shows, 47);
}

TEST(Presenter, ShowsNothingOnceStopped) {
  Raster raster;
  RecordingScreen screen;
  Presenter presenter(screen, kLong, ShowOn::OwnThread);
  presenter.handOver(raster, Picture::Changes, Timing::AtOnce);
  presenter.waitUntilShown();
  presenter.stop();
  raster.putPixel(3, 3, 3);
  presenter.handOver(raster, Picture::Changes, Timing::AtOnce);
  presenter.waitUntilShown();
  presenter.stop();
  EXPECT_EQ(screen.shown().size(), 1u);
}

}  // namespace
}  // namespace zerath
