// The window's memory shared with a real X server: an Xvfb of the test's
// own, a plain X window, and the server's own copy of the window read back.
#include "platform/sdl/x_shm_window.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/x_errors.h"

// After the test framework: Xlib defines None and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

extern char** environ;

namespace zerath {
namespace {

// An Xvfb of the test's own.  Tests run side by side (ctest -j), each with
// one, and a free display number found by Xvfb itself (-displayfd alone)
// can go to two servers started at once: so each asks for a number from
// its process id, and tries the next when that one is taken or its server
// does not answer.
class VirtualDisplay {
 public:
  // `tcp`: the server listens on the loopback's port 6000 + its number too.
  explicit VirtualDisplay(bool tcp = false) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const int number = 100 + static_cast<int>((getpid() * 8L + attempt) % 50000);
      if (start(number, tcp) && answers(number)) {
        name_ = ":" + std::to_string(number);
        return;
      }
      stop();
    }
  }
  ~VirtualDisplay() { stop(); }
  const std::string& name() const { return name_; }
  int number() const { return name_.empty() ? -1 : std::atoi(name_.c_str() + 1); }

 private:
  // True once the server on `number` is ready: it writes its number to the
  // pipe then (and closes it unwritten when it ends).
  bool start(int number, bool tcp) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    const std::string display = ":" + std::to_string(number), fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",        display.c_str(),
                          "-displayfd",  fd.c_str(),
                          "-screen",     "0",
                          "1024x768x24", tcp ? "-listen" : "-nolisten",
                          "tcp",         "-noreset",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    char written[16] = {};
    const bool ready = pid_ > 0 && read(fds[0], written, sizeof written - 1) > 0;
    close(fds[0]);
    return ready && std::atoi(written) == number;
  }
  static bool answers(int number) {
    Display* display = XOpenDisplay((":" + std::to_string(number)).c_str());
    if (display) XCloseDisplay(display);
    return display != nullptr;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

  pid_t pid_ = 0;
  std::string name_;
};

class XShmWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new VirtualDisplay; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    if (server->name().empty()) GTEST_SKIP() << "no Xvfb to show a window on";
    display = XOpenDisplay(server->name().c_str());
    ASSERT_NE(display, nullptr);
    window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0x123456);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XEvent event;
    do XNextEvent(display, &event);
    while (event.type != MapNotify);
    XSelectInput(display, window, NoEventMask);
  }
  void TearDown() override {
    shm.reset();
    if (display) XCloseDisplay(display);
  }

  // The window's pixel as the server holds it.
  uint32_t shownAt(int x, int y) const {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xffffff;
    XDestroyImage(image);
    return pixel;
  }
  static void paint(const Destination& dst, const DirtyRect& r, uint32_t colour) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(dst.pixels) + y * dst.pitchBytes);
      for (int x = r.x; x < r.x + r.w; ++x) row[x] = colour;
    }
  }

  static inline VirtualDisplay* server = nullptr;
  Display* display = nullptr;
  Window window = 0;
  std::unique_ptr<XShmWindow> shm;
};

// Only the rectangles sent reach the window; the memory of a frame may be
// drawn into once the next frame is asked for, and drawing into it again
// changes nothing on the screen until it is sent.
TEST_F(XShmWindowTest, SendsTheRectanglesOfEachFrame) {
  shm = XShmWindow::open(display, window);
  ASSERT_NE(shm, nullptr);
  Destination dst;
  ASSERT_TRUE(shm->frame(640, 480, dst));
  EXPECT_EQ(dst.width, 640);
  EXPECT_EQ(dst.height, 480);
  EXPECT_GE(dst.pitchBytes, 640 * 4);
  paint(dst, {0, 0, 640, 480}, 0xff000000u);
  const DirtyRect a{16, 8, 32, 8}, b{600, 472, 40, 8};
  paint(dst, a, 0xffff8000u);
  paint(dst, b, 0xff00ff00u);
  shm->send({a, b});
  ASSERT_TRUE(shm->frame(640, 480, dst));  // the server took the frame
  EXPECT_EQ(shownAt(16, 8), 0xff8000u);
  EXPECT_EQ(shownAt(47, 15), 0xff8000u);
  EXPECT_EQ(shownAt(639, 479), 0x00ff00u);
  EXPECT_EQ(shownAt(48, 8), 0x123456u);  // never sent: the window's own background

  paint(dst, a, 0xff0000ffu);
  EXPECT_EQ(shownAt(16, 8), 0xff8000u);
  shm->send({DirtyRect{16, 8, 8, 8}});
  ASSERT_TRUE(shm->frame(640, 480, dst));
  EXPECT_EQ(shownAt(16, 8), 0x0000ffu);
  EXPECT_EQ(shownAt(40, 8), 0xff8000u);
}

// The frame goes as one put clipped to its rectangles: what lies between
// them in their bounding box stays as it was, whatever their order and
// heights.
TEST_F(XShmWindowTest, SendsNothingBetweenTheRectangles) {
  shm = XShmWindow::open(display, window);
  ASSERT_NE(shm, nullptr);
  Destination dst;
  ASSERT_TRUE(shm->frame(640, 480, dst));
  paint(dst, {0, 0, 640, 480}, 0xff202020u);
  const std::vector<std::vector<DirtyRect>> frames = {
      {{0, 0, 16, 8}, {32, 0, 16, 8}, {16, 16, 16, 8}},  // rows of tiles, in order
      {{600, 400, 40, 16}, {0, 0, 16, 8}},               // bottom first
      {{0, 100, 16, 8}, {32, 96, 16, 16}},               // one row, two heights
  };
  for (const auto& rects : frames) {
    shm->send(rects);
    ASSERT_TRUE(shm->frame(640, 480, dst));
    for (const DirtyRect& r : rects) {
      EXPECT_EQ(shownAt(r.x, r.y), 0x202020u);
      EXPECT_EQ(shownAt(r.x + r.w - 1, r.y + r.h - 1), 0x202020u);
    }
  }
  for (const auto& [x, y] : {std::pair{16, 0}, {31, 7}, {0, 16}, {100, 200}, {16, 100}, {20, 96}})
    EXPECT_EQ(shownAt(x, y), 0x123456u) << x << ", " << y;
}

// A window made larger (full screen) gets memory of its new size.
TEST_F(XShmWindowTest, MemoryFollowsTheWindowsSize) {
  shm = XShmWindow::open(display, window);
  ASSERT_NE(shm, nullptr);
  XResizeWindow(display, window, 1024, 768);
  XSync(display, False);
  Destination dst;
  ASSERT_TRUE(shm->frame(1024, 768, dst));
  EXPECT_EQ(shm->width(), 1024);
  EXPECT_EQ(shm->height(), 768);
  const DirtyRect corner{1000, 760, 24, 8};
  paint(dst, corner, 0xffabcdefu);
  shm->send({corner});
  ASSERT_TRUE(shm->frame(1024, 768, dst));
  EXPECT_EQ(shownAt(1023, 767), 0xabcdefu);
  EXPECT_FALSE(shm->frame(0, 768, dst));
}

// The completion of a frame is the window's own: it is taken out of Xlib's
// queue, and only other events are left for SDL's pump.
TEST_F(XShmWindowTest, CompletionsAreNotLeftForSdl) {
  shm = XShmWindow::open(display, window);
  ASSERT_NE(shm, nullptr);
  Destination dst;
  ASSERT_TRUE(shm->frame(640, 480, dst));
  shm->send({DirtyRect{0, 0, 16, 8}});
  XSync(display, False);  // the completion has arrived
  EXPECT_FALSE(shm->eventsForSdl());
  EXPECT_EQ(XEventsQueued(display, QueuedAlready), 0);

  shm->send({DirtyRect{0, 0, 16, 8}});
  XEvent other{};
  other.xclient.type = ClientMessage;
  other.xclient.window = window;
  other.xclient.format = 32;
  XSendEvent(display, window, False, NoEventMask, &other);
  XSync(display, False);
  EXPECT_TRUE(shm->eventsForSdl());
  XEvent first;
  XNextEvent(display, &first);
  EXPECT_EQ(first.type, ClientMessage);
}

// The server's refusal of a request is reported, not fatal, and the
// handler before is back afterwards.
TEST_F(XShmWindowTest, RefusedRequestsAreReported) {
  XShmSegmentInfo missing{};
  missing.shmid = -1;
  missing.shmseg = XAllocID(display);
  EXPECT_FALSE(xRequestsAccepted(display, [&] { XShmAttach(display, &missing); }));
  EXPECT_TRUE(xRequestsAccepted(display, [&] { XMapWindow(display, window); }));
}

// A server reached over the network may not be on this machine (ssh's X
// forwarding listens on localhost): its window is not shared with it.
TEST(XShmWindowOverTcp, IsNotShared) {
  VirtualDisplay server(true);
  if (server.name().empty()) GTEST_SKIP() << "no Xvfb to show a window on";
  const std::string overTcp = "localhost:" + std::to_string(server.number());
  Display* display = XOpenDisplay(overTcp.c_str());
  ASSERT_NE(display, nullptr) << overTcp;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0);
  XSync(display, False);
  EXPECT_TRUE(XShmQueryExtension(display));  // the server has the extension
  EXPECT_FALSE(xServerOnThisMachine(display));
  EXPECT_EQ(XShmWindow::open(display, window), nullptr);
  Display* local = XOpenDisplay(server.name().c_str());
  ASSERT_NE(local, nullptr);
  EXPECT_TRUE(xServerOnThisMachine(local));
  EXPECT_NE(XShmWindow::open(local, window), nullptr);  // the same window, through the socket
  XCloseDisplay(local);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace zerath
