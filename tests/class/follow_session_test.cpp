// The trainer's runs told to the followers' streams: the class host on the
// headless backend, its server on a real socket, the server's clock fixed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "class/host/class_session.h"
#include "engine/run_start_text.h"
#include "gated_keyboard.h"
#include "phone.h"
#include "platform/headless/virtual_clock.h"
#include "support/quiet_devices.h"

namespace zerath::classroom {
namespace {

namespace fs = std::filesystem;
using zerath::test_support::kEveningMicros;
using zerath::test_support::kTestDate;

// An event stream on a socket of its own, its chunks joined again.
class EventReader {
 public:
  EventReader(int port, const std::string& token) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{60, 0};  // a bound for a broken server only
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    const std::string request =
        "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nCookie: zerath_class=" + token + "\r\n\r\n";
    (void)!::send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
  }
  ~EventReader() { ::close(fd_); }
  // The stream's text until it holds `text` (all of it so far, "" before
  // the head's end when the server never answered).
  const std::string& until(const std::string& text) {
    char buffer[4096];
    while (events_.find(text) == std::string::npos) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      raw_.append(buffer, static_cast<size_t>(n));
      unchunk();
    }
    return events_;
  }

 private:
  void unchunk() {
    if (!headDone_) {
      const size_t end = raw_.find("\r\n\r\n");
      if (end == std::string::npos) return;
      raw_.erase(0, end + 4);
      headDone_ = true;
    }
    for (;;) {
      const size_t eol = raw_.find("\r\n");
      if (eol == std::string::npos) return;
      const size_t n = std::strtoul(raw_.substr(0, eol).c_str(), nullptr, 16);
      if (raw_.size() < eol + 2 + n + 2) return;
      events_ += raw_.substr(eol + 2, n);
      raw_.erase(0, eol + 2 + n + 2);
    }
  }
  int fd_;
  bool headDone_ = false;
  std::string raw_, events_;
};

// The number after `field` in the last event `name` before `limit`.
int lastField(const std::string& text, const std::string& name, const std::string& field,
              size_t limit = std::string::npos) {
  const size_t at = text.rfind("event: " + name + "\n", limit);
  if (at == std::string::npos) return -1;
  const size_t f = text.find("\"" + field + "\":", at);
  return f == std::string::npos ? -1 : std::atoi(text.c_str() + f + field.size() + 3);
}

struct FollowedSession {
  zerath::test_support::QuietDevices devices;
  test_support::GatedKeyboard keys;
  VirtualClock clock{kEveningMicros, kTestDate, 11};
  Observer observer;
  Platform platform = devices.platformWith(keys, clock, observer);
  fs::path folder =
      fs::temp_directory_path() / ("zerath-class-follow-" + std::to_string(::getpid()));
  std::promise<std::pair<int, std::string>> ready;
  std::thread program;

  ClassOptions options;
  std::string printed;  // the console when the server started
  // port and room code
  std::pair<int, std::string> start() {
    fs::remove_all(folder);
    options.port = 0;
    options.folder = folder.string();
    SessionHooks hooks;
    hooks.serverClock = [] { return 4321.5; };
    hooks.ready = [this](int port, ClassHost& host) {
      printed = devices.console.output;  // on the program's thread, which writes it
      ready.set_value({port, host.roomCode()});
    };
    program = std::thread([this, hooks] { runClassSession(platform, options, hooks); });
    return ready.get_future().get();
  }
  ~FollowedSession() {
    keys.finish();
    if (program.joinable()) program.join();
    fs::remove_all(folder);
  }
};

TEST(ClassFollow, AStreamIsToldTheTrainersRunItsTicksAndItsEnd) {
  FollowedSession s;
  const auto [port, code] = s.start();
  test_support::Phone ann(port, code);
  ASSERT_EQ(ann.join("Ann"), 200);
  EventReader early(port, ann.token);
  early.until("event: state");
  // Welcome, instructions, training at 8 per second, its start.
  s.keys.type("  18\r ");
  const std::string fifty = early.until("\"tick\":50,");
  const size_t run = fifty.find("event: run\ndata: {\"run\":1,\"start\":{");
  ASSERT_NE(run, std::string::npos) << fifty;
  // The run's description as the program wrote it, to be read back whole.
  const size_t start = fifty.find("{", fifty.find("\"start\":", run));
  const std::string json = fifty.substr(start, fifty.find("}\n\n", run) - start);
  const std::optional<RunStart> described = parseRunStart(json);
  ASSERT_TRUE(described.has_value()) << json.substr(0, 200);
  EXPECT_EQ(described->kind, RunKind::Training);
  EXPECT_EQ(described->run, 1);
  EXPECT_EQ(described->rate, 8);
  // The first tick and every 25th, in order, at the server's time.
  const size_t t1 = fifty.find("event: tick\ndata: {\"run\":1,\"tick\":1,\"at\":4321.500}\n\n");
  const size_t t25 = fifty.find("event: tick\ndata: {\"run\":1,\"tick\":25,\"at\":4321.500}\n\n");
  EXPECT_LT(run, t1);
  EXPECT_LT(t1, t25);
  EXPECT_NE(t25, std::string::npos);
  EXPECT_EQ(fifty.find("\"tick\":2,"), std::string::npos);

  // A stream opened now: the state, then the run and its latest tick at once.
  EventReader late(port, ann.token);
  const std::string joined = late.until("event: tick");
  const size_t state = joined.find("event: state\ndata: {\"joined\":true");
  EXPECT_NE(state, std::string::npos) << joined.substr(0, 300);
  EXPECT_LT(state, joined.find("event: run\ndata: {\"run\":1,\"start\":{"));
  EXPECT_LT(joined.find("event: run"), joined.find("event: tick"));

  // A ping is answered on the participant's streams.
  const test_support::Response pinged = ann.post("/api/ping", "t=77.25");
  EXPECT_EQ(pinged.status, 200);
  EXPECT_EQ(pinged.body, "{\"ok\":true}");
  EXPECT_NE(late.until("event: pong").find("event: pong\ndata: {\"t\":77.25,\"at\":4321.500}\n\n"),
            std::string::npos);

  // The trainer's key ends the run: its last tick, then its end.
  s.keys.type(" ");
  const std::string ended = early.until("event: end");
  const size_t end = ended.find("event: end\ndata: {\"run\":1,\"tick\":");
  ASSERT_NE(end, std::string::npos) << ended.substr(ended.size() > 400 ? ended.size() - 400 : 0);
  EXPECT_NE(ended.find("\"how\":\"key\"}", end), std::string::npos);
  EXPECT_EQ(lastField(ended, "tick", "tick", end), lastField(ended, "end", "tick"));
  // The key may come while the program is still at tick 50.
  EXPECT_GE(lastField(ended, "end", "tick"), 50);
}

TEST(ClassFollow, ThePublicAddressAndTheSkyAreGivenAndServedThere) {
  FollowedSession s;
  const fs::path site = fs::temp_directory_path() / ("zerath-sky-" + std::to_string(::getpid()));
  fs::create_directories(site);
  std::ofstream(site / "index.html") << "<!doctype html><title>sky</title>";
  s.options.site = site.string();
  std::string why;
  s.options.publicAddress = parsePublicUrl("https://sky.example", why);
  const auto [port, code] = s.start();
  const std::string& console = s.printed;
  EXPECT_NE(console.find("  https://sky.example/?room=" + code), std::string::npos) << console;
  EXPECT_NE(console.find("  https://sky.example/sky/?room=" + code), std::string::npos) << console;
  // As the proxy passes it: the public name as Host.
  const test_support::Response page = test_support::parseResponse(test_support::exchange(
      port, test_support::nextLoopbackAddress(),
      "GET /sky/ HTTP/1.1\r\nHost: sky.example\r\nConnection: close\r\n\r\n"));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<!doctype html><title>sky</title>");
  s.keys.finish();
  s.program.join();
  fs::remove_all(site);
}

TEST(ClassFollow, AFolderWithoutThePageIsRefusedAtStart) {
  zerath::test_support::QuietDevices devices;
  test_support::GatedKeyboard keys;
  VirtualClock clock{kEveningMicros, kTestDate, 11};
  Observer observer;
  Platform platform = devices.platformWith(keys, clock, observer);
  const fs::path root = fs::temp_directory_path() / ("zerath-nosky-" + std::to_string(::getpid()));
  fs::create_directories(root);
  ClassOptions options;
  options.port = 0;
  options.folder = (root / "session").string();
  options.site = (root / "empty").string();
  bool started = false;
  SessionHooks hooks;
  hooks.ready = [&](int, ClassHost&) { started = true; };
  EXPECT_EQ(runClassSession(platform, options, hooks), 1);
  EXPECT_FALSE(started);
  EXPECT_NE(devices.console.output.find("holds no page of the program (no index.html)"),
            std::string::npos)
      << devices.console.output;
  fs::remove_all(root);
}

}  // namespace
}  // namespace zerath::classroom
