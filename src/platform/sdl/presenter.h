#pragma once
// Hands the raster from the program's thread to the one that shows it.
//
// Converting and scaling a frame and waiting for the display to take it
// costs far more than a 10 ms tick should pay, so a tick only copies what
// was drawn since the last hand-over (the touched pieces, their marks and
// the 16 colours) into a pending frame; a thread of the presenter's own
// takes the newest pending frame, at most once per frame of the display,
// and shows it on its screen.  Frames handed over while one is held back
// are merged into it.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/raster.h"
#include "platform/sdl/scaled_frame.h"

namespace zerath {

// What a hand-over asks the screen for: what changed, or the whole picture
// (the window was exposed or resized, so it shows nothing of it).
enum class Picture { Changes, Whole };
// When a frame handed over is shown: with the next frame of the display, or
// at once (before a key wait, where the program stops).
enum class Timing { NextFrame, AtOnce };
// Where frames are shown: on the presenter's own thread, or inside
// handOver on the caller's, straight from the raster (nothing is copied:
// the cheaper way where showing what changed costs little).
enum class ShowOn { OwnThread, CallersThread };

// Where the presenter shows frames.  Called on the presenter's thread only
// (or on the caller's, for a presenter without a thread).
class FrameScreen {
 public:
  virtual ~FrameScreen() = default;
  // Shows the picture; `touched` marks the pieces that changed since the
  // last call, Picture::Whole asks for all of it.  False when it could not be
  // shown: the next hand-over then asks for all of it again.
  virtual bool show(const FramePixels& pixels, const Raster::TouchMarks& touched,
                    const std::array<uint32_t, kColours>& argb, Picture picture) = 0;
};

class Presenter {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames are shown at most once per interval, unless asked for at once.
  Presenter(FrameScreen& screen, std::chrono::microseconds interval, ShowOn showOn);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Takes what changed in the raster since the last hand-over (its touched
  // marks included), and when to show it.  Never waits for a frame being
  // shown.
  void handOver(Raster& raster, Picture picture, Timing timing);
  // Waits until everything handed over so far has been shown (or tried).
  void waitUntilShown();
  // Ends the thread once the frame it is showing is done; no frame is shown
  // after this.  Safe to call more than once.
  void stop();

 private:
  void copyIn(Raster& raster);
  void handOverHere(Raster& raster, Picture picture, Timing timing);
  bool counted(bool changed, bool whole, Timing timing);
  void run();
  bool due(Clock::time_point time) const;
  void showPending(std::unique_lock<std::mutex>& lock);

  FrameScreen& screen_;
  const std::chrono::microseconds interval_;

  // Shared by both threads, under mutex_.
  std::mutex mutex_;
  std::condition_variable changed_;
  FramePixels pending_{};  // the raster as last handed over
  Raster::TouchMarks pendingMarks_{};
  std::array<uint32_t, kColours> pendingArgb_{};
  bool pendingAll_ = true;  // pending_ changed everywhere, not only where marked
  bool pendingRedraw_ = false;
  bool urgent_ = false;
  bool failed_ = false;  // the last frame could not be shown
  bool stopping_ = false;
  bool idle_ = false;  // the thread waits for a hand-over to wake it
  // Hand-overs with something to show; of those, taken by the showing side
  // and done with.
  uint64_t handed_ = 0, taken_ = 0, shownUpTo_ = 0;
  Clock::time_point lastShown_{};

  // The caller's own.
  bool handedAny_ = false;
  uint64_t handedVersion_ = 0;

  // The showing side's own: its copy of the picture, which it draws from
  // without holding the mutex.
  FramePixels showing_{};

  std::thread thread_;
};

}  // namespace zerath
