// A desktop panel as the window manager sees one: a dock window along the
// bottom edge of the screen that reserves its height there
// (_NET_WM_STRUT_PARTIAL), so that the usable area ends above it.
//   panel HEIGHT      runs until its standard input ends
// Exit status 0 when it ran, 2 on a bad argument or no display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

void setCardinals(Display* display, Window window, const char* name, const long* values,
                  int count) {
  XChangeProperty(display, window, XInternAtom(display, name, False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(values), count);
}

}  // namespace

int main(int argc, char** argv) {
  const int height = argc == 2 ? std::atoi(argv[1]) : 0;
  if (height <= 0) {
    std::fprintf(stderr, "usage: panel HEIGHT\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "panel: no display\n");
    return 2;
  }
  const int screen = DefaultScreen(display);
  const int width = DisplayWidth(display, screen), screenHeight = DisplayHeight(display, screen);
  Window window = XCreateSimpleWindow(
      display, RootWindow(display, screen), 0, screenHeight - height, static_cast<unsigned>(width),
      static_cast<unsigned>(height), 0, 0, WhitePixel(display, screen));
  Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
  // left, right, top, bottom, then the start and end of each along its edge.
  const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
  setCardinals(display, window, "_NET_WM_STRUT_PARTIAL", strut, 12);
  setCardinals(display, window, "_NET_WM_STRUT", strut, 4);
  XStoreName(display, window, "panel");
  XMapWindow(display, window);
  XFlush(display);
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
  XCloseDisplay(display);
  return 0;
}
