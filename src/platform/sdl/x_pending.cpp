/*
 * Fetches the native X11 handles of an SDL window and looks for events without blocking.
 */
#include "platform/sdl/x_pending.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace zerath {

namespace {
// SDL checks the version field before it fills the struct, so it is set first; a null window or
// another video driver gives false.
bool x11Info(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}
}  // namespace

void* xConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  return x11Info(window, info) ? info.info.x11.display : nullptr;
}

unsigned long xWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  return x11Info(window, info) ? info.info.x11.window : 0;
}

bool xEventsWaiting(void* connection) {
  auto* display = static_cast<::Display*>(connection);
  // Events Xlib has already read no longer show on the socket, so its queue is looked at first.
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  pollfd socket{ConnectionNumber(display), POLLIN, 0};
  // Any answer but "nothing yet" (data, a hang-up, an error) is the pump's.
  return poll(&socket, 1, 0) != 0;
}

}  // namespace zerath
