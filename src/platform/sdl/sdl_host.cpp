#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/quit_signal.h"
#include "platform/sdl/argb_frame.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/scaled_frame.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/window_scale.h"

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

// OpenGL drawn by the processor: scaling the picture there and copying the
// whole window on every frame costs milliseconds per tick, more than
// drawing the changed rows straight into the window.
bool isSoftwareOpenGl(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return false;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (text.find(soft) != std::string::npos) return true;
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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  why = chosenByUser ? SDL_GetError() : std::string("no display found: ") + SDL_GetError();
  return false;
}
}  // namespace

struct SdlHost::Impl {
  explicit Impl(Raster& r) : raster(r) {}

  Raster& raster;
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // Without a renderer the raster is drawn into the window's own surface.
  ScaledFrame surfaceFrame;
  std::chrono::steady_clock::time_point lastShown{};
  std::chrono::microseconds frameInterval{16'667};
  SdlAudio audio;
  std::deque<int> keys;
  bool windowClosed = false;
  bool uploaded = false;        // the texture holds the raster of uploadedVersion
  uint64_t uploadedVersion = 0;
  bool mustShow = true;         // the window needs drawing even if nothing changed

  bool open(std::string& why);
  bool createWindow();
  bool createRenderer();
  bool createTexture();
  bool useWindowSurface();
  void close();

  void pumpEvents();
  void handle(const SDL_Event& event);
  void handleKeyDown(const SDL_KeyboardEvent& key);
  void handleWindow(const SDL_WindowEvent& window);
  void queue(const std::vector<int>& codes);
  void toggleFullScreen();
  void show(bool now);
  bool showOnSurface();
  void showWithRenderer(bool uploadNeeded);
  void throwIfQuit() const;
};

// --- opening and closing ----------------------------------------------------

bool SdlHost::Impl::open(std::string& why) {
  if (window) return true;
  // The program catches SIGINT/SIGTERM itself; a blocking present would
  // tie the 10 ms tick to the display's refresh.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The window surface is used only where OpenGL is drawn by the processor;
  // SDL would otherwise back that surface with an OpenGL texture again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!startVideo(why)) {
    SDL_Quit();
    return false;
  }
  videoStarted = true;
  if (!createWindow() || !createRenderer() || (renderer && !createTexture())) {
    why = SDL_GetError();
    close();
    return false;
  }
  SDL_StartTextInput();
  audio.open();  // no sound device: the speaker stays silent
  windowClosed = false;
  uploaded = false;
  mustShow = true;
  frameInterval = refreshInterval(window);
  show(true);
  return true;
}

bool SdlHost::Impl::createWindow() {
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, kScreenWidth, kScreenHeight};
  const int scale = windowScale(usable.w, usable.h);
  window = SDL_CreateWindow("zerath", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window) SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  return window != nullptr;
}

// A graphics card's renderer where there is one; otherwise the window's own
// surface, and SDL's software renderer when even that cannot be had.  The
// logical size keeps the aspect and whole-number scaling; the rest is
// letterboxed.
bool SdlHost::Impl::createRenderer() {
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer && isSoftwareOpenGl(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  if (!renderer && useWindowSurface()) return true;
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return false;
  SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  return true;
}

// The window surface takes 32-bit pixels straight from the scaler.
bool SdlHost::Impl::useWindowSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  surfaceFrame.invalidate();
  return surface && surface->format->BytesPerPixel == 4;
}

bool SdlHost::Impl::createTexture() {
  if (texture) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              kScreenWidth, kScreenHeight);
  uploaded = false;
  return texture != nullptr;
}

void SdlHost::Impl::close() {
  audio.close();
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  if (videoStarted) SDL_Quit();
  videoStarted = false;
  keys.clear();
}

// --- events ---------------------------------------------------------------

void SdlHost::Impl::pumpEvents() {
  if (!videoStarted) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
}

void SdlHost::Impl::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: windowClosed = true; break;
    case SDL_WINDOWEVENT: handleWindow(event.window); break;
    case SDL_KEYDOWN: handleKeyDown(event.key); break;
    case SDL_TEXTINPUT: queue(textCodes(event.text.text)); break;
    case SDL_RENDER_TARGETS_RESET: uploaded = false; break;
    case SDL_RENDER_DEVICE_RESET:
      if (renderer) createTexture();
      break;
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
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED: mustShow = true; break;
    default: break;
  }
}

void SdlHost::Impl::queue(const std::vector<int>& codes) {
  // An extended key is two codes; it goes in whole or not at all.
  if (keys.size() + codes.size() > kMaxQueuedKeys) return;
  keys.insert(keys.end(), codes.begin(), codes.end());
}

void SdlHost::Impl::toggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  mustShow = true;
}

void SdlHost::Impl::throwIfQuit() const {
  if (windowClosed || quitSignalled()) throw QuitRequest{};
}

// --- presenting -------------------------------------------------------------

// A changed raster is shown at most once per frame of the display: ticks
// come every 10 ms, faster than a screen shows them, and each present costs
// time that the tick's pacing has to make up.  A frame held back is shown
// by the next call after the interval, and at once by a call with `now`
// (a key wait, where the program stops).  Nothing here waits for the
// display's vertical blank.
void SdlHost::Impl::show(bool now) {
  if (!window) return;
  const bool changed = !uploaded || raster.version() != uploadedVersion;
  if (!changed && !mustShow) return;
  const auto time = std::chrono::steady_clock::now();
  if (!now && !mustShow && time - lastShown < frameInterval) return;
  if (renderer) {
    showWithRenderer(changed);
  } else if (!showOnSurface()) {
    return;
  }
  uploaded = true;
  uploadedVersion = raster.version();
  mustShow = false;
  lastShown = time;
}

void SdlHost::Impl::showWithRenderer(bool uploadNeeded) {
  if (uploadNeeded) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    rasterToArgb(raster, pixels, pitch);
    SDL_UnlockTexture(texture);
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
}

// Draws the changed rows into the window surface and sends only those to
// the display.  The surface is fetched each time: SDL renews it when the
// window's size changes.
bool SdlHost::Impl::showOnSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->format->BytesPerPixel != 4) return false;
  if (mustShow) surfaceFrame.invalidate();
  const auto argb = argbPalette(raster);
  std::array<uint32_t, kColours> colours{};
  for (int c = 0; c < kColours; ++c) {
    const uint32_t v = argb[static_cast<size_t>(c)];
    colours[static_cast<size_t>(c)] = SDL_MapRGB(surface->format, (v >> 16) & 255, (v >> 8) & 255, v & 255);
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const auto rects = surfaceFrame.draw(
      raster, colours, Destination{surface->pixels, surface->w, surface->h, surface->pitch});
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (rects.empty()) return true;
  std::vector<SDL_Rect> sdlRects;
  sdlRects.reserve(rects.size());
  for (const DirtyRect& r : rects) sdlRects.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
  return SDL_UpdateWindowSurfaceRects(window, sdlRects.data(), static_cast<int>(sdlRects.size())) == 0;
}

// --- the interfaces -----------------------------------------------------------

SdlHost::SdlHost(Raster& raster) : impl_(std::make_unique<Impl>(raster)) {}
SdlHost::~SdlHost() { impl_->close(); }

bool SdlHost::open(std::string& why) { return impl_->open(why); }

// Called on every tick.  A window closed while no key is read (during the
// calibration, which reads none) ends the program here instead of a whole
// calibration later.
void SdlHost::present() {
  impl_->pumpEvents();
  impl_->show(false);
  if (impl_->window) impl_->throwIfQuit();
}

void SdlHost::close() { impl_->close(); }
bool SdlHost::isOpen() const { return impl_->window != nullptr; }

bool SdlHost::keyPressed() {
  impl_->pumpEvents();
  impl_->throwIfQuit();
  return !impl_->keys.empty();
}

// Waits in short slices so that a quit signal is noticed even while no
// window event arrives; the window is redrawn whenever it was exposed.
int SdlHost::readKey() {
  impl_->pumpEvents();
  impl_->show(true);
  for (;;) {
    impl_->throwIfQuit();
    if (!impl_->keys.empty()) break;
    if (!impl_->window) throw QuitRequest{};  // no window: no key will ever come
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kWaitSliceMillis)) impl_->handle(event);
    impl_->pumpEvents();
    impl_->show(true);
  }
  const int code = impl_->keys.front();
  impl_->keys.pop_front();
  return code;
}

void SdlHost::toneOn(int frequencyHz) { impl_->audio.setTone(frequencyHz); }
void SdlHost::toneOff() { impl_->audio.setTone(0); }

}  // namespace zerath
