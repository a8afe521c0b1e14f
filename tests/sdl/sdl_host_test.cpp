// The window backend on SDL's dummy video driver: events are pushed into
// SDL's queue as the desktop would deliver them.
#include "platform/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zerath {
namespace {

class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    ASSERT_TRUE(host.open(why)) << why;
  }

  static void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
  }
  static void pushKey(SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = KMOD_NUM;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
  }
  static void pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
  }

  Raster raster;
  SdlHost host{raster};
};

TEST_F(SdlHostTest, KeysArriveInOrderAsPcCodes) {
  EXPECT_TRUE(host.isOpen());
  EXPECT_FALSE(host.keyPressed());
  pushText("3");
  pushKey(SDLK_3);  // the key-down of a typed character adds nothing
  pushKey(SDLK_F2);
  pushKey(SDLK_F11);  // the window's own key never reaches the program
  pushKey(SDLK_RETURN);
  pushKey(SDLK_RETURN, true);  // a held key repeats
  EXPECT_TRUE(host.keyPressed());
  EXPECT_EQ(host.readKey(), '3');
  EXPECT_EQ(host.readKey(), 0);
  EXPECT_EQ(host.readKey(), 60);
  EXPECT_EQ(host.readKey(), 13);
  EXPECT_EQ(host.readKey(), 13);
  EXPECT_FALSE(host.keyPressed());
}

TEST_F(SdlHostTest, ClosingTheWindowIsAQuitRequest) {
  pushQuit();
  EXPECT_THROW(host.keyPressed(), QuitRequest);
  EXPECT_THROW(host.readKey(), QuitRequest);
}

// The calibration reads no keys; a close must still end it within a tick
// or two (a tick leaves the events to the next one while a frame is being
// sent), and a close with the window already gone must not.
TEST_F(SdlHostTest, PresentingNoticesAClosedWindow) {
  raster.putPixel(5, 5, 15);
  host.present();
  pushQuit();
  bool quit = false;
  for (int tick = 0; tick < 100 && !quit; ++tick) {
    try {
      host.present();
      SDL_Delay(10);
    } catch (const QuitRequest&) {
      quit = true;
    }
  }
  EXPECT_TRUE(quit);
  host.close();
  host.present();
}

// F11: the window's surface is fetched anew at its new size and the
// picture takes the largest whole scale that fits there.  (The dummy driver
// keeps the desktop's size when full screen ends, so only the way there is
// checked.)
TEST_F(SdlHostTest, FullScreenRefetchesTheSurface) {
  const SdlHost::ShownSize windowed = host.shownSize();
  EXPECT_EQ(windowed.width % 640, 0);
  EXPECT_EQ(windowed.width / 640, windowed.scale);
  pushKey(SDLK_F11);
  EXPECT_FALSE(host.keyPressed());  // the window's own key
  host.present();
  const SdlHost::ShownSize full = host.shownSize();
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  EXPECT_EQ(full.width, desktop.w);
  EXPECT_EQ(full.height, desktop.h);
  EXPECT_EQ(full.scale, std::max(1, std::min(desktop.w / 640, desktop.h / 480)));
  host.setFullScreen(false);
  host.present();
}

TEST_F(SdlHostTest, ReadKeyWaitsThroughOtherEventsUntilAKey) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&e);
  raster.putPixel(1, 1, 15);  // a changed raster is presented while waiting
  pushText("x");
  EXPECT_EQ(host.readKey(), 'x');
}

TEST_F(SdlHostTest, CloseIsIdempotentAndEndsKeyWaits) {
  host.toneOn(440);
  host.toneOff();
  host.close();
  host.close();
  EXPECT_FALSE(host.isOpen());
  host.present();  // harmless on a closed window
  EXPECT_THROW(host.readKey(), QuitRequest);
  std::string why;
  ASSERT_TRUE(host.open(why)) << why;  // SDL can be started again
  EXPECT_TRUE(host.isOpen());
}

TEST(SdlHostOpen, FailureGivesSdlsReason) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  Raster raster;
  SdlHost host(raster);
  std::string why;
  EXPECT_FALSE(host.open(why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(host.isOpen());
  host.close();
}

}  // namespace
}  // namespace zerath
