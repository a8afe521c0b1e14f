// The web server on a free port, with a thread in the program's place.
#include "class/host/server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "phone.h"
#include "room_fixture.h"

namespace zerath::classroom {
namespace {

using test_support::Phone;
using test_support::Response;

constexpr const char* kRoom = "K7PX2M";

// Short deadlines, so that nothing here waits long.
ServerLimits quick() {
  ServerLimits l;
  l.requestDeadline = std::chrono::milliseconds(300);
  l.sweep = std::chrono::milliseconds(10);
  // The tests below count on this number: at most four trickles get a reply, and a fifth
  // connection held by one address is turned away.
  l.perAddress = 4;
  return l;
}

// A running server with a thread in the program's place. Requests reach the room through the
// mailbox, which the thread serves about once a millisecond. A test opens test 1 by raising
// openTest, and then has to wait until the state shows it, because the opening happens on the
// other thread.
struct Served : test_support::RoomFixture {
  Mailbox mailbox;
  ClassServer server;
  std::atomic<bool> stop{false};
  std::atomic<bool> openTest{false};
  std::thread program;
  int port = 0;
  explicit Served(ServerLimits limits = quick(), AdmissionRules rules = AdmissionRules{kRoom},
                  const SkySite* sky = nullptr)
      : server(mailbox, std::move(rules), limits, sky) {
    std::string why;
    // Port 0 lets the system choose a free port, which port() then tells. EXPECT is used because
    // googletest's ASSERT macros return from the function, which a constructor does not allow.
    EXPECT_TRUE(server.start(0, why)) << why;
    port = server.port();
    program = std::thread([this] {
      while (!stop) {
        mailbox.serve(room);
        // Reads and clears the flag in one step, so raising it once opens the test once.
        if (openTest.exchange(false)) {
          room.openTest(1, 1, 9.5);
          // The test was opened outside serve, so the new state is published separately for those
          // who wait for it.
          mailbox.publish(room);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~Served() {
    // The server stops first, while the thread still serves the mailbox, so a request under way
    // can get its reply. The thread must be joined before its member is destroyed, or std::thread
    // ends the process.
    server.stop();
    stop = true;
    program.join();
  }
  Phone phone() { return Phone(port, kRoom); }
};

// A plain socket to the server, for requests no browser would send.
class RawClient {
 public:
  explicit RawClient(int port, int boundSeconds = 60) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    timeval limit{boundSeconds, 0};  // a bound for a broken server, far beyond its own timeouts
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL matters because the trickles go on writing to connections the server has closed:
  // without it SIGPIPE would end the test program. The result is dropped on purpose, as a failed
  // send shows up in what is read.
  void send(const std::string& text) { (void)!::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // What arrives until it holds `text` (or the server closes).
  std::string readUntil(const std::string& text) {
    char buffer[4096];
    // What has arrived is kept between calls and returned from the beginning, so text that came
    // along with an earlier read is still found without waiting.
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
      // EAGAIN is what recv reports when the receive timeout set in the constructor has passed.
      // The added word keeps a server that hangs from looking like one that closed in silence.
      if (n < 0) return got + (errno == EAGAIN ? "timeout" : "error " + std::to_string(errno));
      got.append(buffer, static_cast<size_t>(n));
    }
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string got_;
};

TEST(ClassServer, ATrickleFromOneAddressIsCutAndCappedWhileTheRoomAnswers) {
  // A deadline long enough that the server has taken in all twelve before
  // the first is cut, however busy the machine.
  ServerLimits limits = quick();
  limits.requestDeadline = std::chrono::milliseconds(600);
  Served s(limits);
  // Twelve connections from one address, each sending a request's first
  // line and then a byte every 20 ms: a request that never ends.
  std::vector<std::unique_ptr<RawClient>> trickle;
  // The clients do not choose a local address, so they count as one address for the server's
  // limit.
  for (int i = 0; i < 12; ++i) trickle.push_back(std::make_unique<RawClient>(s.port, 10));
  std::atomic<bool> trickling{true};
  std::thread sender([&] {
    for (auto& t : trickle) t->send("POST /api/join HTTP/1.1\r\n");
    // The bytes never end the header line, so the request stays incomplete while its connection
    // stays busy. A limit on idle time alone would not cut it.
    while (trickling) {
      for (auto& t : trickle) t->send("X");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  // Meanwhile participants join and answer.
  std::vector<Phone> phones;
  for (int i = 0; i < 6; ++i) phones.push_back(s.phone());
  for (size_t i = 0; i < phones.size(); ++i)
    EXPECT_EQ(phones[i].join("p" + std::to_string(i)), 200);
  s.openTest = true;
  // An empty result means the text did not come in time. Answering before the test is open would
  // get a refusal.
  ASSERT_NE(phones[0].waitFor("Test 1: your estimate"), "");
  for (Phone& p : phones) EXPECT_EQ(p.answer("7").first, 200);
  // Each trickle is cut at its deadline (told so), or was never let in
  // beyond the four connections one address may hold.
  int told = 0;
  for (auto& t : trickle) {
    const std::string got = t->readToClose();
    EXPECT_TRUE(got.empty() || got.rfind("HTTP/1.1 408", 0) == 0) << got;
    // A connection that was let in is told 408 before it closes, while one over the limit gets
    // nothing, so the replies count those that were let in.
    told += !got.empty();
  }
  // The sender runs until the last connection has been read to its end, so each cut hits a
  // connection still sending. It is joined here because it uses the clients by reference.
  trickling = false;
  sender.join();
  EXPECT_GE(told, 1);
  EXPECT_LE(told, 4);
  EXPECT_EQ(s.room.answersToCurrent(), 6);
  EXPECT_EQ(s.room.joined(), 6);
}

TEST(ClassServer, ABodyThatTricklesIsCutAtTheDeadlineAndAnIdleConnectionClosed) {
  Served s;
  RawClient slow(s.port, 10), idle(s.port, 10);
  // The headers are complete, and 2 of the 20 announced bytes follow. The server is left waiting
  // for the body, so the deadline has to cover that part too.
  slow.send("POST /api/join HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port) +
            "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 20\r\n\r\nna");
  const std::string cut = slow.readToClose();
  EXPECT_EQ(cut.rfind("HTTP/1.1 408", 0), 0u) << cut;
  // A connection that never says anything is closed too.
  EXPECT_EQ(idle.readToClose().rfind("HTTP/1.1 408", 0), 0u);
  // The "na" that did arrive must not be handled as a request.
  EXPECT_EQ(s.room.joined(), 0);
}

TEST(ClassServer, MalformedRequestsGetAnErrorStatus) {
  Served s;
  const std::string host = "Host: 127.0.0.1:" + std::to_string(s.port) + "\r\n";
  struct Case {
    // The large bodies are refused in two ways: by the announced 100000 bytes, of which 6 are
    // sent, and by a chunk of 800 in hexadecimal, 2048 bytes, where no length was announced.
    // Waiting for the rest of the first would end in 408 instead of 413.
    std::string request, status;  // "": closed without an answer
  } cases[] = {
      {"NONSENSE\r\n\r\n", ""},
      {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 421"},  // no Host: not this server
      {"GET / HTTP/1.1\r\n" + host + "X-Long: " + std::string(20000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431"},
      {"POST /api/join HTTP/1.1\r\n" + host +
           "Content-Length: 100000\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n\r\nname=x",
       "HTTP/1.1 413"},
      {"POST /api/join HTTP/1.1\r\n" + host +
           "Transfer-Encoding: chunked\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n\r\n" +
           "800\r\n" + std::string(2048, 'a') + "\r\n0\r\n\r\n",
       "HTTP/1.1 413"},
      {"GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 414"},
  };
  for (const Case& c : cases) {
    RawClient raw(s.port, 10);
    raw.send(c.request);
    // The first line is enough to judge the status. With nothing sent back, readUntil ends at the
    // close and returns an empty text.
    const std::string reply = raw.readUntil("\r\n");
    EXPECT_TRUE(c.status.empty() ? reply.empty() : reply.rfind(c.status, 0) == 0)
        << c.request.substr(0, 40) << " -> " << reply.substr(0, 60);
  }
  EXPECT_EQ(s.room.joined(), 0);
}

TEST(ClassServer, AnswersFromAnotherOriginOrForAnotherHostAreRefused) {
  Served s;
  Phone ann = s.phone();
  ASSERT_EQ(ann.join("Ann"), 200);
  // Ann has joined and a test is open, so the headers in the table are the one thing left that can
  // cause a refusal.
  s.openTest = true;
  ASSERT_NE(ann.waitFor("Test 1: your estimate"), "");
  const std::string own = "127.0.0.1:" + std::to_string(s.port);
  // The neighbouring port, or 1 when the server has the highest one, as 65536 is no port.
  const std::string otherPort = "127.0.0.1:" + std::to_string(s.port == 65535 ? 1 : s.port + 1);
  struct Case {
    // The second row has the right Origin and is still refused, because Sec-Fetch-Site says that
    // the request comes from another origin. The last row sends no Host at all.
    std::string headers;
    int status;
  } cases[] = {
      {"Host: " + own + "\r\nOrigin: http://" + otherPort + "\r\n", 403},
      {"Host: " + own + "\r\nOrigin: http://" + own + "\r\nSec-Fetch-Site: same-site\r\n", 403},
      {"Host: " + own + "\r\nOrigin: null\r\n", 403},
      {"Host: meteors.example:" + std::to_string(s.port) + "\r\n", 421},
      {"Host: " + otherPort + "\r\n", 421},
      {"", 421},
  };
  for (const Case& c : cases) {
    const std::string body = "estimate=99";
    // Written out by hand so that Host and Origin are exactly the row's, or absent. Ann's real
    // token goes along in the cookie.
    const Response r = test_support::parseResponse(test_support::exchange(
        s.port, ann.address(),
        "POST /api/answer HTTP/1.1\r\n" + c.headers + "Connection: close\r\nCookie: zerath_class=" +
            ann.token + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(body.size()) + "\r\n\r\n" + body));
    EXPECT_EQ(r.status, c.status) << c.headers;
    EXPECT_EQ(r.body.rfind("{\"error\":\"", 0), 0u) << r.body;
  }
  EXPECT_EQ(s.room.answersToCurrent(), 0);
  // The refused value must not have reached the journal either, where a replay would bring it
  // back.
  EXPECT_EQ(s.journal.text.find("99"), std::string::npos);
  // The page itself is answered.
  EXPECT_EQ(ann.answer("5").first, 200);
}

TEST(ClassServer, APortInUseIsRefusedWithTheReason) {
  Served s;
  Mailbox other;
  ClassServer second(other, AdmissionRules{kRoom}, quick());
  std::string why;
  // The first server still holds the port while the second one tries, and the caller gets a reason
  // that can be shown as it is.
  EXPECT_FALSE(second.start(s.port, why));
  EXPECT_EQ(why,
            "cannot listen on port " + std::to_string(s.port) + " (is another program using it?)");
}

TEST(ClassServer, AFloodFromOneParticipantLeavesTheOthersServed) {
  Served s;
  Phone ann = s.phone(), bob = s.phone();
  ASSERT_EQ(ann.join("Ann"), 200);
  ASSERT_EQ(bob.join("Bob"), 200);
  s.openTest = true;
  ASSERT_NE(bob.waitFor("Test 1: your estimate"), "");
  int refused = 0;
  // The comparison comes before the addition, so each 429 counts as one. More than 200 of the 300
  // must be refused, while the first ones may pass.
  for (int i = 0; i < 300; ++i) refused += ann.answer("5").first == 429;
  EXPECT_GT(refused, 200);
  // Bob answers right after the flood, so the limit Ann ran into must not be shared by the whole
  // room.
  EXPECT_EQ(bob.answer("7").first, 200);
  EXPECT_EQ(s.room.record().people[2].answers.at(1), 7);
}

TEST(ClassServer, EventsStreamTheParticipantsStateAndPing) {
  ServerLimits limits = quick();
  limits.ping = std::chrono::milliseconds(50);
  Served s(limits);
  Phone ann = s.phone();
  ASSERT_EQ(ann.join("Ann"), 200);
  RawClient stream(s.port);
  stream.send("GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(s.port) +
              "\r\nCookie: zerath_class=" + ann.token + "\r\n\r\n");
  // Waiting for the version brings in the headers and the start of the first state.
  // X-Accel-Buffering: no asks a reverse proxy to pass the events on at once and not collect them.
  const std::string first = stream.readUntil("\"version\":");
  EXPECT_NE(first.find("text/event-stream"), std::string::npos) << first;
  EXPECT_NE(first.find("X-Accel-Buffering: no"), std::string::npos) << first;
  EXPECT_NE(first.find("event: state\ndata: {\"joined\":true"), std::string::npos) << first;
  // A waiting stream is not cut by the request deadline, and pings.
  EXPECT_NE(stream.readUntil(": ping").find(": ping"), std::string::npos);
  s.openTest = true;
  // The sentence cannot have been in the earlier reads, since no test was open then, so it shows
  // that a new state came over the same connection.
  const std::string next = stream.readUntil("Test 1: your estimate");
  EXPECT_NE(next.find("Test 1: your estimate"), std::string::npos) << next;
}

// A connection from `from` (host order) that sends nothing; -1 when refused.
int idleFrom(int port, uint32_t from) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(from);
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The open socket goes to the caller, who has to close it: the connection holds its place until
  // then.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return fd;
  ::close(fd);
  return -1;
}

std::string dotted(uint32_t address) {
  in_addr a{htonl(address)};
  // inet_ntoa returns a buffer that the next call overwrites. The returned string copies it at
  // once.
  return inet_ntoa(a);
}

TEST(ClassServer, XForwardedForCountsOnlyFromTheTrustedProxy) {
  const uint32_t proxy = test_support::nextLoopbackAddress();
  const uint32_t other = test_support::nextLoopbackAddress();
  ServerLimits limits = quick();
  limits.requestDeadline = std::chrono::milliseconds(5000);  // the idle ones stay
  limits.trustedProxy = dotted(proxy);
  AdmissionRules rules{kRoom};
  // The proxy is named twice: the limits use it for counting connections, the admission rules for
  // counting seats.
  rules.trustedProxy = dotted(proxy);
  Served s(limits, rules);
  const std::string host = "127.0.0.1:" + std::to_string(s.port);
  int n = 0;
  auto join = [&](uint32_t from, const std::string& forwarded) {
    // A new name for each join, so a 403 is about the address and not about the name.
    const std::string body = "name=P" + std::to_string(++n) + "&room=" + kRoom;
    return test_support::parseResponse(
               test_support::exchange(
                   s.port, from,
                   "POST /api/join HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                       "\r\nConnection: close\r\nX-Forwarded-For: " + forwarded +
                       "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n\r\n" + body))
        .status;
  };
  // Four seats an address: the address the proxy names, or the connection's own.
  struct Case {
    uint32_t from;
    std::string forwarded;
    int status;
  } cases[] = {
      {proxy, "203.0.113.7", 200},  {proxy, "198.51.100.1, 203.0.113.7", 200},
      {proxy, "203.0.113.7", 200},  {proxy, "203.0.113.7", 200},
      {proxy, "203.0.113.7", 403},  {proxy, "203.0.113.8", 200},
      {other, "203.0.113.20", 200}, {other, "203.0.113.21", 200},
      {other, "203.0.113.22", 200}, {other, "203.0.113.23", 200},
      {other, "203.0.113.24", 403},
  };
  for (const Case& c : cases)
    EXPECT_EQ(join(c.from, c.forwarded), c.status) << dotted(c.from) << " " << c.forwarded;

  // The proxy carries everyone's connections; another address holds four.
  std::vector<int> held;
  // Six idle connections are more than one address may hold, yet the proxy's next request is
  // answered. The other address reaches the limit with four, and its fifth connection is closed
  // without a word.
  for (int i = 0; i < 6; ++i) held.push_back(idleFrom(s.port, proxy));
  for (int i = 0; i < 4; ++i) held.push_back(idleFrom(s.port, other));
  const std::string state =
      "GET /api/state HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
  EXPECT_EQ(test_support::parseResponse(test_support::exchange(s.port, proxy, state, 10)).status,
            200);
  EXPECT_EQ(test_support::exchange(s.port, other, state, 10), "");
  for (int fd : held) ::close(fd);
}

TEST(ClassServer, TheSkyIsServedFromItsFolderAndNothingBesideIt) {
  char name[] = "/tmp/zerath-sky-server-XXXXXX";
  // mkdtemp writes the real name over the X's, so it needs an array it may change, not a string
  // literal.
  const std::string root = ::mkdtemp(name);
  const std::string wasm(300000, 'w');  // larger than one write
  std::filesystem::create_directory(root + "/site");
  // Each stream is a temporary that closes its file at the end of the statement, so the files are
  // complete before the folder is loaded.
  std::ofstream(root + "/site/index.html") << "<!doctype html>";
  std::ofstream(root + "/site/zerath.wasm", std::ios::binary) << wasm;
  std::ofstream(root + "/secret.txt") << "secret";
  const SkySite sky = SkySite::load(root + "/site");
  {
    // The inner block ends the server before the folder is removed and while the site it was given
    // by pointer still exists.
    Served s(quick(), AdmissionRules{kRoom}, &sky);
    Phone ann = s.phone();
    const Response to = ann.get("/sky?room=" + std::string(kRoom));
    EXPECT_EQ(to.status, 302);
    EXPECT_EQ(to.header("location"), "/sky/?room=" + std::string(kRoom) + "&follow=1");
    const Response page = ann.get("/sky/zerath.wasm");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("content-type"), "application/wasm");
    // Compared inside EXPECT_TRUE so that a failure prints the size and not 300000 letters.
    EXPECT_TRUE(page.body == wasm) << page.body.size();
    // The step up to the parent folder in three spellings: the dots encoded, the slash encoded,
    // and nothing encoded.
    for (const char* path :
         {"/sky/%2e%2e/secret.txt", "/sky/..%2fsecret.txt", "/sky/../secret.txt"}) {
      const Response r = ann.get(path);
      // Which refusal it is does not matter, as long as it is not a 200 and the file's text is not
      // in the body.
      EXPECT_NE(r.status, 200) << path;
      EXPECT_EQ(r.body.find("secret"), std::string::npos) << path;
    }
  }
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace zerath::classroom
