#include "platform/sdl/x_shm_window.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include "platform/sdl/x_errors.h"

namespace zerath {

namespace {

// One image in a shared segment.  The segment is marked for removal as soon
// as the server has attached it, so that it goes away with the two
// processes whatever ends them.
struct SharedImage {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;
};

void release(Display* display, SharedImage& shared) {
  if (shared.attached) XShmDetach(display, &shared.segment);
  if (shared.image) {
    shared.image->data = nullptr;  // the segment's, which XDestroyImage would free
    XDestroyImage(shared.image);
  }
  if (shared.segment.shmaddr) shmdt(shared.segment.shmaddr);
  shared = SharedImage{};
}

// Whether the rectangles are in the order the server can take without
// sorting them: top to bottom in rows of one top and height, each row left
// to right without overlap (the frame's rows of tiles are).
bool inBands(const std::vector<DirtyRect>& rects) {
  for (size_t i = 1; i < rects.size(); ++i) {
    const DirtyRect& a = rects[i - 1];
    const DirtyRect& b = rects[i];
    const bool sameRow = b.y == a.y && b.h == a.h && b.x >= a.x + a.w;
    if (!sameRow && b.y < a.y + a.h) return false;
  }
  return true;
}

}  // namespace

struct XShmWindow::Impl {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  int completion = 0;  // the event type of a put's completion
  SharedImage shared;
  // The last request of the frame in flight, whose completion is awaited.
  unsigned long lastRequest = 0;
  bool inFlight = false;
  std::vector<XRectangle> clip;  // of the last frame; its memory serves every frame

  ~Impl() {
    if (!display) return;
    takeLastFrame();
    release(display, shared);
    if (gc) XFreeGC(display, gc);
    XSync(display, False);  // the server detached before SDL closes the window
  }

  bool make(int width, int height);
  void takeLastFrame();
  void dropCompletions();
};

// The segment is readable and writable by this user only: the server checks
// the client's own user when it attaches it.
bool XShmWindow::Impl::make(int width, int height) {
  release(display, shared);
  XImage* image =
      XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                      &shared.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return false;
  shared.image = image;
  if (image->bits_per_pixel != 32 || image->byte_order != LSBFirst) {
    release(display, shared);
    return false;
  }
  const size_t bytes = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
  shared.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shared.segment.shmid < 0) {
    release(display, shared);
    return false;
  }
  void* memory = shmat(shared.segment.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(shared.segment.shmid, IPC_RMID, nullptr);
    release(display, shared);
    return false;
  }
  shared.segment.shmaddr = image->data = static_cast<char*>(memory);
  shared.segment.readOnly = False;
  shared.attached = xRequestsAccepted(display, [&] { XShmAttach(display, &shared.segment); });
  shmctl(shared.segment.shmid, IPC_RMID, nullptr);
  if (!shared.attached) {
    release(display, shared);
    return false;
  }
  return true;
}

// Before the memory is drawn into again.  Normally the completion came
// long ago (a frame earlier) and is only read; a server still busy with
// the last frame is waited for, as SDL waits after every frame.
void XShmWindow::Impl::takeLastFrame() {
  if (!inFlight) return;
  if (LastKnownRequestProcessed(display) < lastRequest) XEventsQueued(display, QueuedAfterReading);
  if (LastKnownRequestProcessed(display) < lastRequest) XSync(display, False);
  inFlight = false;
  dropCompletions();
}

// Completions at the head of the queue are the frames'; one behind other
// events goes to SDL's pump, which passes over events it does not know.
void XShmWindow::Impl::dropCompletions() {
  XEvent event;
  while (XEventsQueued(display, QueuedAlready) > 0) {
    XPeekEvent(display, &event);
    if (event.type != completion) return;
    XNextEvent(display, &event);
  }
}

// A connection through a socket of this machine's file system (an
// abstract one included) is a local one; TCP, even to localhost, may be a
// tunnel to another machine (ssh's X forwarding).
bool xServerOnThisMachine(void* connection) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(ConnectionNumber(static_cast<Display*>(connection)),
                     reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         address.ss_family == AF_UNIX;
}

std::unique_ptr<XShmWindow> XShmWindow::open(void* connection, unsigned long window) {
  auto* display = static_cast<Display*>(connection);
  if (!display || !xServerOnThisMachine(display) || !XShmQueryExtension(display)) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
  const Visual* visual = attributes.visual;
  // The scaler writes 0xRRGGBB words (the top byte opaque), as SDL's surface
  // does for such a visual (Xvfb's is DirectColor, with its colours as they are).
  if ((visual->c_class != TrueColor && visual->c_class != DirectColor) ||
      visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 || visual->blue_mask != 0xff)
    return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->display = display;
  impl->window = window;
  impl->visual = attributes.visual;
  impl->depth = attributes.depth;
  impl->completion = XShmGetEventBase(display) + ShmCompletion;
  impl->gc = XCreateGC(display, window, 0, nullptr);
  if (!impl->gc || !impl->make(attributes.width, attributes.height)) return nullptr;
  return std::unique_ptr<XShmWindow>(new XShmWindow(std::move(impl)));
}

XShmWindow::XShmWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
XShmWindow::~XShmWindow() = default;

int XShmWindow::width() const { return impl_->shared.image ? impl_->shared.image->width : 0; }
int XShmWindow::height() const { return impl_->shared.image ? impl_->shared.image->height : 0; }

bool XShmWindow::frame(int width, int height, Destination& dst) {
  Impl& x = *impl_;
  x.takeLastFrame();
  if (width <= 0 || height <= 0) return false;
  if ((width != this->width() || height != this->height()) && !x.make(width, height)) return false;
  dst = Destination{x.shared.segment.shmaddr, width, height, x.shared.image->bytes_per_line};
  return true;
}

// One put of the rectangles' bounding box, clipped to the rectangles by the
// window's own GC: a frame is two requests however many tiles changed,
// not a put per rectangle (Xlib's work for each, and the server's), and
// the server still copies only the rectangles.  The put asks for the
// frame's completion.
void XShmWindow::send(const std::vector<DirtyRect>& rects) {
  Impl& x = *impl_;
  if (rects.empty() || !x.shared.image) return;
  x.clip.clear();
  int left = rects.front().x, top = rects.front().y, right = left, bottom = top;
  for (const DirtyRect& r : rects) {
    x.clip.push_back(XRectangle{static_cast<short>(r.x), static_cast<short>(r.y),
                                static_cast<unsigned short>(r.w),
                                static_cast<unsigned short>(r.h)});
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.w);
    bottom = std::max(bottom, r.y + r.h);
  }
  XSetClipRectangles(x.display, x.gc, 0, 0, x.clip.data(), static_cast<int>(x.clip.size()),
                     inBands(rects) ? YXBanded : Unsorted);
  XShmPutImage(x.display, x.window, x.gc, x.shared.image, left, top, left, top,
               static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top), True);
  x.lastRequest = NextRequest(x.display) - 1;
  x.inFlight = true;
  XFlush(x.display);
}

bool XShmWindow::eventsForSdl() {
  Impl& x = *impl_;
  XEventsQueued(x.display, QueuedAfterReading);
  x.dropCompletions();
  return XEventsQueued(x.display, QueuedAlready) > 0;
}

}  // namespace zerath
