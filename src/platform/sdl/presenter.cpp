#include "platform/sdl/presenter.h"

#include <bit>
#include <cstring>

#include "platform/sdl/argb_frame.h"

namespace zerath {

namespace {
// Copies the marked pieces of every row from one picture into the other.
void copyMarked(const FramePixels& from, FramePixels& to, const Raster::TouchMarks& marks) {
  for (size_t y = 0; y < marks.size(); ++y) {
    for (uint64_t m = marks[y]; m != 0; m &= m - 1) {
      const size_t at =
          y * kScreenWidth + static_cast<size_t>(std::countr_zero(m)) * Raster::kTouchWidth;
      std::memcpy(to.data() + at, from.data() + at, Raster::kTouchWidth);
    }
  }
}
}  // namespace

Presenter::Presenter(FrameScreen& screen, std::chrono::microseconds interval, ShowOn showOn)
    : screen_(screen), interval_(interval) {
  if (showOn == ShowOn::OwnThread) thread_ = std::thread(&Presenter::run, this);
}

Presenter::~Presenter() { stop(); }

void Presenter::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// The first hand-over takes the whole raster: its marks may have been taken
// by a presenter before this one.  After that only the pieces drawn into.
void Presenter::copyIn(Raster& raster) {
  const Raster::TouchMarks marks = raster.takeTouched();
  if (!handedAny_) {
    pending_ = raster.pixels();
    pendingAll_ = true;
  } else {
    copyMarked(raster.pixels(), pending_, marks);
  }
  for (size_t y = 0; y < marks.size(); ++y) pendingMarks_[y] |= marks[y];
  pendingArgb_ = argbPalette(raster);
  handedVersion_ = raster.version();
  handedAny_ = true;
}

void Presenter::handOver(Raster& raster, Picture picture, Timing timing) {
  if (!thread_.joinable()) {
    handOverHere(raster, picture, timing);
    return;
  }
  std::unique_lock lock(mutex_);
  if (stopping_) return;
  const bool changed = !handedAny_ || raster.version() != handedVersion_;
  if (changed) copyIn(raster);
  const bool whole = picture == Picture::Whole || failed_;
  if (!counted(changed, whole, timing)) return;
  // A thread resting until the display's next frame is woken only when
  // the frame became due sooner.
  const bool wake = idle_ || timing == Timing::AtOnce || whole;
  lock.unlock();
  if (wake) changed_.notify_all();
}

// Counts a hand-over; false when it leaves nothing new to show.  A frame
// that could not be shown is tried again, whole.
bool Presenter::counted(bool changed, bool whole, Timing timing) {
  if (whole) pendingRedraw_ = true;
  if (changed || whole) ++handed_;
  failed_ = false;
  if (taken_ == handed_) return false;
  if (timing == Timing::AtOnce) urgent_ = true;
  return true;
}

// Without a thread of its own the screen draws straight from the raster:
// nothing is copied, only the marks gathered until the frame is due.  The
// palette is read as the frame is shown, so the pixels and their colours
// are of one moment.
void Presenter::handOverHere(Raster& raster, Picture picture, Timing timing) {
  if (stopping_) return;
  const bool changed = !handedAny_ || raster.version() != handedVersion_;
  if (changed) {
    const Raster::TouchMarks marks = raster.takeTouched();
    for (size_t y = 0; y < marks.size(); ++y) pendingMarks_[y] |= marks[y];
    handedVersion_ = raster.version();
    handedAny_ = true;
  }
  if (!counted(changed, picture == Picture::Whole || failed_, timing)) return;
  const Clock::time_point now = Clock::now();
  if (!due(now)) return;
  const Raster::TouchMarks marks = pendingMarks_;
  const bool redraw = pendingRedraw_ || pendingAll_;
  pendingMarks_.fill(0);
  pendingAll_ = pendingRedraw_ = urgent_ = false;
  taken_ = shownUpTo_ = handed_;
  lastShown_ = now;
  if (!screen_.show(raster.pixels(), marks, argbPalette(raster),
                    redraw ? Picture::Whole : Picture::Changes))
    failed_ = pendingRedraw_ = true;
}

void Presenter::waitUntilShown() {
  std::unique_lock lock(mutex_);
  const uint64_t target = handed_;
  if (!thread_.joinable()) return;  // shown inside handOver
  changed_.wait(lock, [&] { return shownUpTo_ >= target || stopping_; });
}

// A frame is held back until a frame of the display has passed since the
// last one, unless it is wanted at once or whole (the window was exposed
// or resized: its surface shows nothing of the picture).
bool Presenter::due(Clock::time_point time) const {
  return urgent_ || pendingRedraw_ || pendingAll_ || time - lastShown_ >= interval_;
}

// Takes the pending frame and shows it with the mutex released, so that
// hand-overs go on meanwhile.
void Presenter::showPending(std::unique_lock<std::mutex>& lock) {
  if (pendingAll_)
    showing_ = pending_;
  else
    copyMarked(pending_, showing_, pendingMarks_);
  const Raster::TouchMarks marks = pendingMarks_;
  const std::array<uint32_t, kColours> argb = pendingArgb_;
  const bool redraw = pendingRedraw_ || pendingAll_;
  pendingMarks_.fill(0);
  pendingAll_ = pendingRedraw_ = urgent_ = false;
  const uint64_t upTo = handed_;
  taken_ = handed_;
  lastShown_ = Clock::now();
  lock.unlock();
  const bool shown =
      screen_.show(showing_, marks, argb, redraw ? Picture::Whole : Picture::Changes);
  lock.lock();
  if (!shown) failed_ = pendingRedraw_ = true;
  shownUpTo_ = upTo;
  changed_.notify_all();
}

// After each frame the thread rests until the display's next one, and the
// hand-overs meanwhile are merged without waking it: at 100 ticks a second
// it wakes once a frame, not once a tick.  Only when nothing was handed
// over by then does it wait for a hand-over to wake it.
void Presenter::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!due(Clock::now())) {
      changed_.wait_until(lock, lastShown_ + interval_);
    } else if (taken_ == handed_) {
      idle_ = true;
      changed_.wait(lock);
      idle_ = false;
    } else {
      showPending(lock);
    }
  }
}

}  // namespace zerath
