#pragma once
// The X connection and window under an SDL window, and whether the
// connection has something for SDL's event pump, found without reading from
// the server.  The Xlib types stay inside the implementation (its `Display`
// is not the program's).

struct SDL_Window;

namespace zerath {

// The X connection the window is shown through, or null when SDL shows it
// another way (Wayland, the dummy driver).
void* xConnectionOf(SDL_Window* window);
// The window's own X window on that connection; 0 off X11.
unsigned long xWindowOf(SDL_Window* window);

// True when events wait: in Xlib's queue (read while it waited for a
// reply) or unread on the socket, or the server closed the connection (the
// pump then finds that out).  Sends nothing: Xlib's flush reads the socket
// too, and SDL flushes what it asks of the server itself.
bool xEventsWaiting(void* connection);

}  // namespace zerath
