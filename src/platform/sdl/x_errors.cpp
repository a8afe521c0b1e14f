#include "platform/sdl/x_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <utility>

namespace zerath {

namespace {

// Xlib takes plain function pointers and gives them no context, so the
// callback has to live where they can find it.
std::function<void()>& lostHandler() {
  static std::function<void()> handler;
  return handler;
}

extern "C" int onIoError(Display*) {
  if (lostHandler()) lostHandler()();
  _exit(1);  // the handler must not return; Xlib would exit anyway
}

extern "C" int onProtocolError(Display*, XErrorEvent*) { return 0; }

}  // namespace

void installXErrorHandlers(std::function<void()> lost) {
  lostHandler() = std::move(lost);
  XSetIOErrorHandler(onIoError);
  XSetErrorHandler(onProtocolError);
}

}  // namespace zerath
