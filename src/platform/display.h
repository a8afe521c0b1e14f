#pragma once
// Presents the raster somewhere: a window, or nowhere at all.
#include <string>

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
};

}  // namespace zerath
