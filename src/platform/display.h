#pragma once
// Presents the raster somewhere: a window, or nowhere at all.
#include <string>
#include <string_view>

namespace zerath {

class Display {
 public:
  virtual ~Display() = default;
  // Opens the graphics surface; on failure returns false and says why.
  virtual bool open(std::string& why) = 0;
  // Shows the raster as it is now, palette applied.  Called at least once
  // per tick; a windowed display also handles its window events here, and
  // may throw QuitRequest (keyboard.h) once its window was closed.
  virtual void present() = 0;
  // Closes the surface (text mode again).  Safe to call more than once.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // False while nobody can see the surface (a page behind another tab, a
  // minimised window): a run pauses then, since a sky nobody watches must
  // not count.  Asked once per tick, after present().
  virtual bool shown() { return true; }
  // What the user calls the surface, for the sentence of a paused run.
  virtual const char* surfaceName() const { return "window"; }
  // The words the surface shows from now on, a line at a time, for whoever
  // cannot see it (the page's live region for screen readers).  The lines
  // said between two key reads are the words of one screen.  A window and
  // the headless twin have no reader.
  virtual void say(std::string_view /*line*/) {}
};

}  // namespace zerath
