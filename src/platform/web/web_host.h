#pragma once
// The page's canvas, keyboard and speaker.  The page (web/page.js) keeps the
// key queue, paints the canvas at most once a display frame, plays the tone;
// this side hands the raster over and reads the keys as the program expects
// them.
#include "core/colour_frame.h"
#include "core/raster.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace zerath {

class WebHost : public Display, public Keyboard, public Speaker {
 public:
  explicit WebHost(Raster& raster) : raster_(raster) {}

  // Display: the canvas on the page; closing it shows the page console.
  bool open(std::string& why) override;
  // Converts what was drawn since the last hand-over and hands the picture
  // to the page, which paints the changed rectangles now or with a later
  // picture: never more than one upload a display frame, and no tick waits
  // for one.
  // Throws QuitRequest once the page is going away.
  void present() override;
  void close() override;
  bool isOpen() const override { return open_; }
  // False while the page is hidden, or its timers stalled far behind (a
  // browser that throttles a page it does not show).
  bool shown() override;
  const char* surfaceName() const override { return "page"; }
  // The page's live region, for screen readers.
  void say(std::string_view line) override;

  // Keyboard: the page's queue.  Both throw QuitRequest once the page goes.
  bool keyPressed() override;
  int readKey() override;
  // The page shows the keys of a menu or a number entry on its keypad
  // while a read waits for them.
  void expect(KeyWanted wanted) override { wanted_ = wanted; }

  // Speaker: a square tone in Web Audio, heard once a key was pressed.
  void toneOn(int frequencyHz) override;
  void toneOff() override;

 private:
  void handOver();
  Raster& raster_;
  bool open_ = false;
  uint64_t handedVersion_ = 0;
  bool handed_ = false;
  KeyWanted wanted_ = KeyWanted::Any;
  // The picture as the canvas's ImageData bytes, and the rectangles that
  // changed since the page last painted; the page empties them.
  ColourFrame frame_{ColourLayout::RgbaBytes};
  ColourFrame::Bands changed_{};
};

}  // namespace zerath
