#include "platform/sdl/sdl_host.h"

#include <SDL.h>

#include <cstring>
#include <deque>

#include "platform/quit_signal.h"
#include "platform/sdl/argb_frame.h"
#include "platform/sdl/sdl_audio.h"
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
  void close();

  void pumpEvents();
  void handle(const SDL_Event& event);
  void handleKeyDown(const SDL_KeyboardEvent& key);
  void handleWindow(const SDL_WindowEvent& window);
  void queue(const std::vector<int>& codes);
  void toggleFullScreen();
  void show();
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
  if (!startVideo(why)) {
    SDL_Quit();
    return false;
  }
  videoStarted = true;
  if (!createWindow() || !createRenderer() || !createTexture()) {
    why = SDL_GetError();
    close();
    return false;
  }
  SDL_StartTextInput();
  audio.open();  // no sound device: the speaker stays silent
  windowClosed = false;
  uploaded = false;
  mustShow = true;
  show();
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

// Accelerated where possible, the software renderer otherwise.  The logical
// size keeps the aspect and whole-number scaling; the rest is letterboxed.
bool SdlHost::Impl::createRenderer() {
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return false;
  SDL_RenderSetLogicalSize(renderer, kScreenWidth, kScreenHeight);
  SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
  return true;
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
    case SDL_RENDER_DEVICE_RESET: createTexture(); break;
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

// Uploads the raster only when it changed, and draws the window only when
// there is something new to show.
void SdlHost::Impl::show() {
  if (!window) return;
  if (!uploaded || raster.version() != uploadedVersion) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    rasterToArgb(raster, pixels, pitch);
    SDL_UnlockTexture(texture);
    uploaded = true;
    uploadedVersion = raster.version();
    mustShow = true;
  }
  if (!mustShow) return;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  mustShow = false;
}

// --- the interfaces -----------------------------------------------------------

SdlHost::SdlHost(Raster& raster) : impl_(std::make_unique<Impl>(raster)) {}
SdlHost::~SdlHost() { impl_->close(); }

bool SdlHost::open(std::string& why) { return impl_->open(why); }

void SdlHost::present() {
  impl_->pumpEvents();
  impl_->show();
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
  present();
  for (;;) {
    impl_->throwIfQuit();
    if (!impl_->keys.empty()) break;
    if (!impl_->window) throw QuitRequest{};  // no window: no key will ever come
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, kWaitSliceMillis)) impl_->handle(event);
    present();
  }
  const int code = impl_->keys.front();
  impl_->keys.pop_front();
  return code;
}

void SdlHost::toneOn(int frequencyHz) { impl_->audio.setTone(frequencyHz); }
void SdlHost::toneOff() { impl_->audio.setTone(0); }

}  // namespace zerath
