// The web server on a free port, with a thread in the program's place.
#include "class/host/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "phone.h"
#include "room_fixture.h"

namespace zerath::classroom {
namespace {

using test_support::Phone;

struct Served : test_support::RoomFixture {
  Mailbox mailbox;
  ClassServer server{mailbox};
  std::atomic<bool> stop{false};
  std::atomic<bool> openTest{false};
  std::thread program;
  int port = 0;
  Served() {
    std::string why;
    EXPECT_TRUE(server.start(0, why)) << why;
    port = server.port();
    program = std::thread([this] {
      while (!stop) {
        mailbox.serve(room);
        if (openTest.exchange(false)) {
          room.openTest(1, 1, 9.5);
          mailbox.publish(room);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~Served() {
    server.stop();
    stop = true;
    program.join();
  }
};

// A plain socket to the server, for requests no browser would send.
class RawClient {
 public:
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    timeval limit{60, 0};  // a bound for a broken server, far beyond its own timeouts
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  void send(const std::string& text) { (void)!::write(fd_, text.data(), text.size()); }
  // What arrives until it holds `text` (or the server closes).
  std::string readUntil(const std::string& text) {
    char buffer[4096];
    while (got_.find(text) == std::string::npos) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got_.append(buffer, static_cast<size_t>(n));
    }
    return got_;
  }
  // Everything until the server closes (or the bound passes: then "timeout").
  std::string readToClose() {
    std::string got;
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n == 0) return got;
      if (n < 0) return got + (errno == EAGAIN ? "timeout" : "error " + std::to_string(errno));
      got.append(buffer, static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string got_;
};

TEST(ClassServer, ASlowClientIsCutAndDisturbsNobody) {
  Served s;
  RawClient slow(s.port);
  ASSERT_TRUE(slow.connected());
  slow.send("POST /api/join HTTP/1.1\r\nHost: x\r\nContent-Length: 8\r\n");
  // While it stalls, everyone else is served.
  Phone ann(s.port);
  EXPECT_EQ(ann.join("Ann"), 200);
  EXPECT_EQ(ann.get("/").status, 200);
  // The server gives up on it once it has waited its read timeout.
  const std::string cut = slow.readUntil("\r\n");
  EXPECT_EQ(cut.rfind("HTTP/1.1 400", 0), 0u) << cut;
  EXPECT_EQ(s.room.joined(), 1);
}

TEST(ClassServer, MalformedRequestsGetAnErrorStatus) {
  Served s;
  struct Case {
    std::string request, status;
  } cases[] = {
      {"NONSENSE\r\n\r\n", "HTTP/1.1 400"},
      {"GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(10000, 'a') + "\r\n\r\n",
       "HTTP/1.1 400"},
      {"POST /api/join HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\n\r\nname=x",
       "HTTP/1.1 413"},
      {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414"},
  };
  for (const Case& c : cases) {
    RawClient raw(s.port);
    raw.send(c.request);
    const std::string reply = raw.readUntil("\r\n");
    EXPECT_EQ(reply.rfind(c.status, 0), 0u)
        << c.request.substr(0, 40) << " -> " << reply.substr(0, 60);
  }
  EXPECT_EQ(s.room.joined(), 0);
}

TEST(ClassServer, AFloodFromOneParticipantLeavesTheOthersServed) {
  Served s;
  Phone ann(s.port), bob(s.port);
  ASSERT_EQ(ann.join("Ann"), 200);
  ASSERT_EQ(bob.join("Bob"), 200);
  s.openTest = true;
  ASSERT_NE(bob.waitFor("Test 1: your estimate"), "");
  int refused = 0;
  for (int i = 0; i < 300; ++i) refused += ann.answer("5").first == 429;
  EXPECT_GT(refused, 200);
  EXPECT_EQ(bob.answer("7").first, 200);
  EXPECT_EQ(s.room.record().people[2].answers.at(1), 7);
}

TEST(ClassServer, EventsStreamTheParticipantsState) {
  Served s;
  Phone ann(s.port);
  ASSERT_EQ(ann.join("Ann"), 200);
  RawClient stream(s.port);
  stream.send("GET /api/events HTTP/1.1\r\nHost: x\r\nCookie: zerath_class=" + ann.token +
              "\r\n\r\n");
  const std::string first = stream.readUntil("\"version\":");
  EXPECT_NE(first.find("text/event-stream"), std::string::npos) << first;
  EXPECT_NE(first.find("event: state\ndata: {\"joined\":true"), std::string::npos) << first;
  s.openTest = true;
  const std::string next = stream.readUntil("Test 1: your estimate");
  EXPECT_NE(next.find("Test 1: your estimate"), std::string::npos) << next;
}

}  // namespace
}  // namespace zerath::classroom
