#pragma once
// The window's pixels in memory shared with the X server (MIT-SHM), sent
// without waiting for the server to answer.
//
// SDL's window surface on X11 waits for a round trip to the server after
// every frame (XSync), so that the program does not draw into the memory
// while the server still reads it.  That wait puts the program to sleep and
// wakes it again once a frame: on a laptop or a virtual machine a wake-up
// costs more than drawing the frame.  Here the last request of a frame asks
// the server for a completion event instead, and the next frame looks
// (without waiting) whether it came; only a server still busy with the last
// frame by then is waited for.
//
// The Xlib types stay inside the implementation.
#include <memory>
#include <vector>

#include "platform/sdl/scaled_frame.h"

namespace zerath {

// Whether the X server behind `display` (an Xlib Display) runs on this
// machine.  A segment's number names memory of this machine only: a server
// elsewhere would look it up among its own machine's segments, where it
// may name another program's memory.
bool xServerOnThisMachine(void* display);

class XShmWindow {
 public:
  // Null where the window is not on X11, or the server is not reached
  // through a local socket (it may run on another machine), or cannot share
  // memory with the program, or its pixels are not 32-bit 0xRRGGBB words:
  // SDL's surface is used there.  `display` is the Xlib Display the X
  // window was made on (xConnectionOf, xWindowOf for an SDL window).
  static std::unique_ptr<XShmWindow> open(void* display, unsigned long window);
  ~XShmWindow();
  XShmWindow(const XShmWindow&) = delete;
  XShmWindow& operator=(const XShmWindow&) = delete;

  // The memory to draw the next frame into, at the window's size now (made
  // anew when the size changed).  The server has taken the last frame sent
  // out of it.  False when memory of that size could not be shared.
  bool frame(int width, int height, Destination& dst);
  // Sends the rectangles of the frame just drawn, and returns at once.
  void send(const std::vector<DirtyRect>& rects);
  // The size of the memory of the last frame.
  int width() const;
  int height() const;

  // Reads what the server sent, without waiting, and takes the completion
  // events of frames out of Xlib's queue; true when other events wait
  // there for SDL's pump.
  bool eventsForSdl();

  struct Impl;

 private:
  explicit XShmWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zerath
