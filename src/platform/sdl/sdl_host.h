#pragma once
// The real machine's window, keyboard and speaker, on SDL2.  The SDL types
// stay inside the implementation, so nothing outside this folder sees SDL.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/raster.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace zerath {

class SdlHost : public Display, public Keyboard, public Speaker {
 public:
  explicit SdlHost(Raster& raster);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // The picture the window manager and the task bar show for the window:
  // size x size pixels, RGBA row by row.  Given before open.
  void setIcon(int size, std::vector<uint8_t> rgba);
  // What to do when the display goes away under the window (the X server
  // ended, a log-out): `lost` stores what must be kept and ends the process;
  // it may be called on any thread.  Given before open; without it the
  // window system's libraries end the process as they do by themselves.
  void onDisplayLost(std::function<void()> lost);
  // Told the time between two frames of the display, in microseconds,
  // whenever the window opens (the program's clock wakes once per frame).
  void onFrameInterval(std::function<void(int64_t)> told);

  // Display: a window titled "zerath" at the largest integer scale that
  // fits the desktop; F11 switches full screen.
  bool open(std::string& why) override;
  // Handles the window's events and shows the raster when it changed, at
  // most once per frame of the display (a key wait shows it at once).
  // Throws QuitRequest once the window was closed, so that a close is
  // noticed also while no key is read (the calibration).
  void present() override;
  void close() override;
  bool isOpen() const override;
  // False while the window is minimised or hidden.
  bool shown() override;

  // Keyboard.  Both throw QuitRequest once the window was closed or a quit
  // signal arrived.
  bool keyPressed() override;
  int readKey() override;

  // Full screen on or off, as F11 switches it (the figures bench measures
  // presenting in both).
  void setFullScreen(bool on);
  // The size of the window's surface and the scale the picture has there.
  struct ShownSize {
    int width = 0, height = 0, scale = 0;
  };
  ShownSize shownSize() const;

  // Speaker: silent when the machine has no sound device.
  void toneOn(int frequencyHz) override;
  void toneOff() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zerath
