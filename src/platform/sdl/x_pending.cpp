#include "platform/sdl/x_pending.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

namespace zerath {

void* xConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  return info.info.x11.display;
}

bool xEventsWaiting(void* connection) {
  auto* display = static_cast<::Display*>(connection);
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  pollfd socket{ConnectionNumber(display), POLLIN, 0};
  // Any answer but "nothing yet" (data, a hang-up, an error) is the pump's.
  return poll(&socket, 1, 0) != 0;
}

}  // namespace zerath
