#pragma once
// What Xlib does when the X server goes away or reports an error.  Its own
// handlers print a line and end the process with status 1 at once: a
// log-out (the server killed) would leave the results in the journal until
// the next start, and a window closed while the server still had requests
// for it (BadWindow) would end the program with an error.

#include <functional>

namespace zerath {

// Installs the program's handlers for the whole process (Xlib has one pair
// per process, not per connection).  Installed before SDL starts its X11
// video, so that SDL's own error handler, which calls the one it found,
// calls these.
//   lost: called when the connection to the X server is lost; it must end
//         the process (Xlib cannot go on after it), and is called on
//         whichever thread was talking to the server.
// Errors the server reports about a request (a window that is already
// gone) are not fatal to Xlib and are ignored.
void installXErrorHandlers(std::function<void()> lost);

// Makes the requests `requests` sends to the X server behind `display` (an
// Xlib Display) and waits for the server to handle them: true when it
// refused none.  The errors are only counted meanwhile, whatever handler is
// installed; the one before comes back afterwards.
bool xRequestsAccepted(void* display, const std::function<void()>& requests);

}  // namespace zerath
