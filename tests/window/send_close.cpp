// Asks an X window to close the way a window manager does when the user
// clicks its close button: a WM_DELETE_WINDOW client message.  The window
// is not destroyed and its client is not killed; it decides itself.
//   send_close WINDOW-ID      (decimal or 0x hexadecimal, as xdotool prints)
// Exit status 0 when sent, 1 when the window does not take such requests,
// 2 on a bad argument or no display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool takesDeleteRequests(Display* display, Window window, Atom deleteWindow) {
  Atom* protocols = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
  bool found = false;
  for (int i = 0; i < count; ++i) found = found || protocols[i] == deleteWindow;
  XFree(protocols);
  return found;
}

void sendDeleteRequest(Display* display, Window window, Atom protocols, Atom deleteWindow) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long id = argc == 2 ? std::strtoul(argv[1], &end, 0) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0' || id == 0) {
    std::fprintf(stderr, "usage: send_close WINDOW-ID\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "send_close: cannot open the display\n");
    return 2;
  }
  const Window window = id;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  int status = 1;
  if (takesDeleteRequests(display, window, deleteWindow)) {
    sendDeleteRequest(display, window, protocols, deleteWindow);
    status = 0;
  } else {
    std::fprintf(stderr, "send_close: window %lu takes no WM_DELETE_WINDOW requests\n", id);
  }
  XCloseDisplay(display);
  return status;
}
