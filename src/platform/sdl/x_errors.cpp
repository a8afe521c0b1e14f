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

// The errors counted by xRequestsAccepted, for the same reason.
unsigned long& refusals() {
  static unsigned long count = 0;
  return count;
}

extern "C" int countRefusal(Display*, XErrorEvent*) {
  ++refusals();
  return 0;
}

}  // namespace

void installXErrorHandlers(std::function<void()> lost) {
  lostHandler() = std::move(lost);
  XSetIOErrorHandler(onIoError);
  XSetErrorHandler(onProtocolError);
}

bool xRequestsAccepted(void* display, const std::function<void()>& requests) {
  auto* x = static_cast<Display*>(display);
  XSync(x, False);  // earlier requests' errors are not these requests'
  const auto before = XSetErrorHandler(countRefusal);
  const unsigned long counted = refusals();
  requests();
  XSync(x, False);
  const bool accepted = refusals() == counted;
  XSetErrorHandler(before);
  return accepted;
}

}  // namespace zerath
