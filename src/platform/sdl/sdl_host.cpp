#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/posix/quit_signal.h"
#include "platform/sdl/muted_stderr.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/pump_gate.h"
#include "platform/sdl/scaled_frame.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_scale.h"
#include "platform/sdl/x_errors.h"
#include "platform/sdl/x_pending.h"
#include "platform/sdl/x_shm_window.h"

namespace zerath {

namespace {
// A keyboard buffer, not a log: keys beyond this many unread are dropped.
constexpr size_t kMaxQueuedKeys = 1024;
// How long readKey sleeps between checks for a quit signal.
constexpr int kWaitSliceMillis = 50;

// SDL falls back to drivers that show nothing (offscreen, dummy) when no
// display is there; the program would then wait for keys no one can type.
// Those are used only when SDL_VIDEODRIVER asks for them by name.
bool showsNothing(const char* driver) {
  for (const char* hidden : {"offscreen", "dummy", "evdev"})
    if (std::strcmp(driver, hidden) == 0) return true;
  return false;
}

// The time between two frames of the display; 60 Hz when it does not say.
std::chrono::microseconds refreshInterval(SDL_Window* window) {
  SDL_DisplayMode mode{};
  int hz = 60;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
  return std::chrono::microseconds(1'000'000 / std::clamp(hz, 30, 240));
}

std::string visibleDrivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || showsNothing(name)) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

// Starts SDL's video on a driver that shows a window; false with the reason.
bool startVideo(std::string& why) {
  const bool chosenByUser = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  if (!chosenByUser) SDL_SetHint(SDL_HINT_VIDEODRIVER, visibleDrivers().c_str());
  bool started = false;
  {
    MutedStderr quiet;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  if (started) return true;
  why = chosenByUser ? SDL_GetError() : std::string("no display found: ") + SDL_GetError();
  return false;
}

// The window's surface when it takes the scaler's 32-bit pixels as they are.
SDL_Surface* surfaceOf(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  return surface && surface->format->BytesPerPixel == 4 ? surface : nullptr;
}
}  // namespace

// The program's thread makes the window, handles its events and shows the
// frames too: a frame costs only what changed, and a thread of its own
// cost more in wake-ups and hand-over copies than the drawing it took off
// the tick (1.2 times the processor time at 100 meteors per second).  The
// video calls are made holding `video`, as a presenter on a thread of its
// own would need; a tick only tries to take it.
struct SdlHost::Impl : FrameScreen {
  explicit Impl(Raster& r) : raster(r) {}

  Raster& raster;  // its marks of what was drawn are taken by each hand-over
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  std::mutex video;
  std::unique_ptr<Presenter> presenter;
  // The raster scaled by the processor straight into the window's surface,
  // only the pieces that changed.
  ScaledFrame surfaceFrame;
  std::vector<SDL_Rect> sdlRects;  // of its last frame, for SDL
  // On X11 the window's memory shared with the server, in place of SDL's
  // surface (which waits for the server after every frame).
  std::unique_ptr<XShmWindow> xWindow;
  std::chrono::microseconds frameInterval{16'667};
  DesktopArea usable;  // of the display the window opened on
  int openScale = 1;   // the scale the window opened at
  bool frameFitted = false;
  SdlAudio audio;
  int iconSize = 0;
  std::vector<uint8_t> iconPixels;  // RGBA
  std::function<void()> displayLost;
  std::function<void(int64_t)> frameIntervalTold;
  std::deque<int> keys;
  // On X11, when a pass over the events reads from the display.
  void* xConnection = nullptr;
  PumpGate pumpGate;
  bool windowClosed = false;
  bool mustShow = true;  // the window needs drawing whole (exposed, resized)
  bool hidden = false;   // minimised or hidden: nobody sees the sky

  bool open(std::string& why);
  bool openWindow(const char* acceleration, bool& videoStarts, std::string& why);
  bool createWindow();
  void fitFrame();
  void showIcon();
  void close();

  void pumpEvents(bool mayWait);
  bool pumpDue();
  void takeQueuedEvents();
  void handle(const SDL_Event& event);
  void handleKeyDown(const SDL_KeyboardEvent& key);
  void handleWindow(const SDL_WindowEvent& window);
  void queue(const std::vector<int>& codes);
  void toggleFullScreen();
  void handOver(Timing timing);
  bool show(const FramePixels& pixels, const Raster::TouchMarks& touched,
            const std::array<uint32_t, kColours>& argb, Picture picture) override;
  void throwIfQuit() const;
};

// --- opening and closing ----------------------------------------------------

// First the surface that the windowing system gives by itself, which needs
// no OpenGL (X11, the dummy driver).  Only where there is none of 32-bit
// pixels (SDL 2 on Wayland, a display of fewer colours) SDL backs the
// surface with a texture of its renderer; SDL decides that once per start
// of its video, so the video is started again for it.
bool SdlHost::Impl::open(std::string& why) {
  if (window) return true;
  for (const char* acceleration : {"0", "1"}) {
    bool videoStarts = false;
    if (openWindow(acceleration, videoStarts, why)) break;
    if (!videoStarts) return false;  // no display: the other way needs one too
  }
  if (!window) return false;
  SDL_StartTextInput();
  xConnection = xConnectionOf(window);
  xWindow = xConnection ? XShmWindow::open(xConnection, xWindowOf(window)) : nullptr;
  pumpGate = PumpGate{};
  {
    MutedStderr quiet;
    audio.open();  // no sound device: the speaker stays silent
  }
  windowClosed = false;
  mustShow = true;
  frameInterval = refreshInterval(window);
  if (frameIntervalTold) frameIntervalTold(frameInterval.count());
  presenter = std::make_unique<Presenter>(*this, frameInterval, ShowOn::CallersThread);
  handOver(Timing::AtOnce);
  presenter->waitUntilShown();
  return true;
}

bool SdlHost::Impl::openWindow(const char* acceleration, bool& videoStarts, std::string& why) {
  // SDL_Quit forgets the hints, so every start sets them again.  The
  // program catches SIGINT/SIGTERM itself; a blocking present would tie the
  // 10 ms tick to the display's refresh.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, acceleration);
  if (displayLost) installXErrorHandlers(displayLost);
  if (!startVideo(why)) {
    SDL_Quit();
    return false;
  }
  videoStarted = videoStarts = true;
  if (!createWindow()) {
    why = SDL_GetError();
  } else if (SDL_Surface* surface = SDL_GetWindowSurface(window); !surface) {
    why = SDL_GetError();
  } else if (surface->format->BytesPerPixel == 4) {
    return true;
  } else {
    why =
        "the window's surface has " + std::to_string(surface->format->BitsPerPixel) + "-bit pixels";
  }
  close();
  return false;
}

bool SdlHost::Impl::createWindow() {
  SDL_Rect area{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &area) != 0) area = {0, 0, kScreenWidth, kScreenHeight};
  usable = {area.x, area.y, area.w, area.h};
  openScale = windowScale(usable.width, usable.height);
  const int width = kScreenWidth * openScale, height = kScreenHeight * openScale;
  const WindowPosition at = windowPosition(usable, {}, width, height);
  window = SDL_CreateWindow("zerath", at.x, at.y, width, height, SDL_WINDOW_RESIZABLE);
  if (!window) return false;
  SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  showIcon();
  frameFitted = false;
  SDL_PumpEvents();
  fitFrame();
  surfaceFrame.invalidate();
  return true;
}

// The size of the window manager's frame is known only once the window
// manager has taken the window in (on X11 a moment after it is shown), so
// every pass over the events asks for it until it is known.  Then the
// window is made smaller where, with its frame, it does not fit the usable
// area, and the framed window is moved into the middle of it.  A window the
// user has resized or made full screen by then is left as it is.
void SdlHost::Impl::fitFrame() {
  if (frameFitted || !window) return;
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0 ||
      frame.top + frame.left + frame.bottom + frame.right <= 0)
    return;
  frameFitted = true;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 ||
      width != kScreenWidth * openScale || height != kScreenHeight * openScale)
    return;
  const int scale = windowScale(usable.width, usable.height, frame);
  width = kScreenWidth * scale;
  height = kScreenHeight * scale;
  if (scale != openScale) SDL_SetWindowSize(window, width, height);
  const WindowPosition at = windowPosition(usable, frame, width, height);
  SDL_SetWindowPosition(window, at.x, at.y);
  mustShow = true;
}

// A window without an icon keeps the window manager's default one.
void SdlHost::Impl::showIcon() {
  if (iconSize <= 0) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(iconPixels.data(), iconSize, iconSize, 32,
                                                         iconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// The presenter ends first: it may be sending a frame to the window.
void SdlHost::Impl::close() {
  if (presenter) presenter->stop();
  presenter.reset();
  audio.close();
  xWindow.reset();
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  xConnection = nullptr;
  if (videoStarted) SDL_Quit();
  videoStarted = false;
  keys.clear();
}

// --- events ---------------------------------------------------------------

// A tick does not wait while the presenter sends a frame: the events keep
// in the queue until the next one.
void SdlHost::Impl::pumpEvents(bool mayWait) {
  if (!videoStarted) return;
  std::unique_lock lock(video, std::defer_lock);
  if (mayWait)
    lock.lock();
  else if (!lock.try_lock())
    return;
  if (pumpDue()) {
    SDL_PumpEvents();
    pumpGate.pumped(PumpGate::Clock::now());
  }
  takeQueuedEvents();
  fitFrame();
}

// Other drivers than X11 pump on every pass, as SDL_PollEvent does.
bool SdlHost::Impl::pumpDue() {
  if (!xConnection) return true;
  switch (pumpGate.next(PumpGate::Clock::now())) {
    case PumpGate::Pass::Full: return true;
    // A frame's completion alone is not worth a pass.
    case PumpGate::Pass::IfWaiting:
      return xEventsWaiting(xConnection) && (!xWindow || xWindow->eventsForSdl());
    case PumpGate::Pass::Skip: return false;
  }
  return true;
}

// SDL's queue in order, without a pass of its pump per event (which
// SDL_PollEvent makes); events pushed by SDL itself are among them.
void SdlHost::Impl::takeQueuedEvents() {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(event);
}

void SdlHost::Impl::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: windowClosed = true; break;
    case SDL_WINDOWEVENT: handleWindow(event.window); break;
    case SDL_KEYDOWN: handleKeyDown(event.key); break;
    case SDL_TEXTINPUT: queue(textCodes(event.text.text)); break;
    default: break;
  }
}

void SdlHost::Impl::handleKeyDown(const SDL_KeyboardEvent& key) {
  // F11 belongs to the window; holding it down must not flicker.
  if (key.keysym.sym == SDLK_F11) {
    if (!key.repeat) toggleFullScreen();
    return;
  }
  queue(keyDownCodes(key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0));
}

void SdlHost::Impl::handleWindow(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: windowClosed = true; break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: hidden = true; break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      hidden = false;
      mustShow = true;
      break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: mustShow = true; break;
    default: break;
  }
}

void SdlHost::Impl::queue(const std::vector<int>& codes) {
  // An extended key is two codes; it goes in whole or not at all.
  if (keys.size() + codes.size() > kMaxQueuedKeys) return;
  keys.insert(keys.end(), codes.begin(), codes.end());
}

void SdlHost::Impl::toggleFullScreen() {
  frameFitted = true;  // the user chose the window's size
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  mustShow = true;
}

void SdlHost::Impl::throwIfQuit() const {
  if (windowClosed || quitSignalled()) throw QuitRequest{nobodyToAskSignalled()};
}

// --- presenting -------------------------------------------------------------

// A changed raster is handed to the presenter, which shows it at most once
// per frame of the display: ticks come every 10 ms, faster than a screen
// shows them.  `now` (a key wait, where the program stops) shows it at
// once.  Nothing here waits for the display's vertical blank.
void SdlHost::Impl::handOver(Timing timing) {
  if (!presenter) return;
  presenter->handOver(raster, mustShow ? Picture::Whole : Picture::Changes, timing);
  mustShow = false;
}

// Draws what changed into the window surface and
// sends only that to the display.  The surface is fetched each time: SDL
// renews it when the window's size changes (full screen), and the frame is
// then drawn whole, centred at the largest whole scale that fits.
bool SdlHost::Impl::show(const FramePixels& pixels, const Raster::TouchMarks& touched,
                         const std::array<uint32_t, kColours>& argb, Picture picture) {
  std::lock_guard lock(video);
  if (picture == Picture::Whole) surfaceFrame.invalidate();
  if (xWindow) {
    Destination memory;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (xWindow->frame(width, height, memory)) {
      // Its pixels are 0xRRGGBB words, the top byte opaque where it counts.
      xWindow->send(surfaceFrame.draw(pixels, touched, argb, memory));
      return true;
    }
    xWindow.reset();  // memory of the new size could not be shared: SDL's way from now on
    surfaceFrame.invalidate();
  }
  SDL_Surface* surface = surfaceOf(window);
  if (!surface) return false;
  std::array<uint32_t, kColours> colours{};
  for (int c = 0; c < kColours; ++c) {
    const uint32_t v = argb[static_cast<size_t>(c)];
    colours[static_cast<size_t>(c)] =
        SDL_MapRGB(surface->format, (v >> 16) & 255, (v >> 8) & 255, v & 255);
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const auto& rects =
      surfaceFrame.draw(pixels, touched, colours,
                        Destination{surface->pixels, surface->w, surface->h, surface->pitch});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (rects.empty()) return true;
  sdlRects.clear();
  for (const DirtyRect& r : rects) sdlRects.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
  return SDL_UpdateWindowSurfaceRects(window, sdlRects.data(), static_cast<int>(sdlRects.size())) ==
         0;
}

// --- the interfaces -----------------------------------------------------------

SdlHost::SdlHost(Raster& raster) : impl_(std::make_unique<Impl>(raster)) {}
SdlHost::~SdlHost() { impl_->close(); }

void SdlHost::setIcon(int size, std::vector<uint8_t> rgba) {
  if (size <= 0 || rgba.size() != static_cast<size_t>(size) * static_cast<size_t>(size) * 4) return;
  impl_->iconSize = size;
  impl_->iconPixels = std::move(rgba);
}

void SdlHost::onDisplayLost(std::function<void()> lost) { impl_->displayLost = std::move(lost); }
void SdlHost::onFrameInterval(std::function<void(int64_t)> told) {
  impl_->frameIntervalTold = std::move(told);
}

bool SdlHost::open(std::string& why) { return impl_->open(why); }

// Called on every tick.  A window closed while no key is read (during the
// calibration, which reads none) ends the program here instead of a whole
// calibration later.
void SdlHost::present() {
  impl_->pumpEvents(false);
  impl_->handOver(Timing::NextFrame);
  if (impl_->window) impl_->throwIfQuit();
}

void SdlHost::close() { impl_->close(); }
bool SdlHost::isOpen() const { return impl_->window != nullptr; }
// As the last present() found it, from the window's events.
bool SdlHost::shown() { return impl_->window == nullptr || !impl_->hidden; }

bool SdlHost::keyPressed() {
  impl_->pumpEvents(false);
  impl_->throwIfQuit();
  return !impl_->keys.empty();
}

// Waits in short slices so that a quit signal is noticed even while no
// window event arrives; the window is redrawn whenever it was exposed.
// Before it waits, the picture is on the screen.
int SdlHost::readKey() {
  impl_->pumpEvents(true);
  for (;;) {
    impl_->handOver(Timing::AtOnce);
    impl_->throwIfQuit();
    if (!impl_->keys.empty()) break;
    if (!impl_->window) throw QuitRequest{};  // no window: no key will ever come
    impl_->presenter->waitUntilShown();
    std::lock_guard lock(impl_->video);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kWaitSliceMillis)) impl_->handle(event);
    impl_->pumpGate.pumped(PumpGate::Clock::now());  // the wait pumped
    impl_->takeQueuedEvents();
    impl_->fitFrame();
  }
  const int code = impl_->keys.front();
  impl_->keys.pop_front();
  return code;
}

void SdlHost::setFullScreen(bool on) {
  if (!impl_->window) return;
  std::lock_guard lock(impl_->video);
  const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (full != on) impl_->toggleFullScreen();
}

SdlHost::ShownSize SdlHost::shownSize() const {
  if (!impl_->window) return {};
  std::lock_guard lock(impl_->video);
  int width = 0, height = 0;
  if (impl_->xWindow) {
    SDL_GetWindowSize(impl_->window, &width, &height);
  } else if (SDL_Surface* surface = surfaceOf(impl_->window)) {
    width = surface->w;
    height = surface->h;
  } else {
    return {};
  }
  return {width, height, placeFrame(width, height).scale};
}

void SdlHost::toneOn(int frequencyHz) { impl_->audio.setTone(frequencyHz); }
void SdlHost::toneOff() { impl_->audio.setTone(0); }

}  // namespace zerath
