#pragma once
// The participants' HTTP interface, apart from the socket: a request in, a
// response out.  The server (class/host/server.cpp) only carries them.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "class/room/mailbox.h"
#include "class/room/public_address.h"
#include "class/room/sky_site.h"

namespace zerath::classroom {

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query
  std::string cookie;  // the Cookie header, "" when none
  std::string contentType;
  std::string body;
  std::string remote;     // the peer's address
  std::string host;       // the Host header
  std::string origin;     // the Origin header, "" when none
  std::string fetchSite;  // the Sec-Fetch-Site header, "" when none
  // The address and port the connection reached ("192.168.1.5:8080"): the
  // only Host a request may name, besides localhost on the loopback.
  std::string served;
  std::string roomQuery;       // the address's `room` argument, "" when none
  std::string acceptEncoding;  // the Accept-Encoding header
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // A body that outlives the server (the sky's files), sent without a copy
  // in place of `body` when not empty.
  std::string_view lasting;
};

// The page's three files, embedded when the program is built.
struct SiteFile {
  std::string_view path;  // "/", "/participant.js", "/participant.css"
  std::string_view contentType;
  std::string_view body;
};
const std::vector<SiteFile>& siteFiles();

constexpr size_t kMaxBody = 1024;
constexpr const char* kCookieName = "zerath_class";

// A bucket of requests per participant (or per address for those without
// a token): a burst of `burst`, refilled at `perSecond`.
class RateLimiter {
 public:
  RateLimiter(double burst, double perSecond, std::function<int64_t()> nowMicros = {});
  bool allow(const std::string& key);

 private:
  struct Bucket {
    double tokens;
    int64_t last;
  };
  std::mutex mutex_;
  double burst_, perSecond_;
  std::function<int64_t()> now_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// Who may come in: the session's room code, seats and join attempts per
// address, and the requests' rate.
struct AdmissionRules {
  std::string roomCode;
  int seatsPerAddress = 4;
  // Join attempts per address: a burst, then one every so many seconds.
  double joinBurst = 10;
  double joinsPerSecond = 0.2;
  // The address participants reach from outside, through a proxy.
  std::optional<PublicAddress> publicAddress{};
  // The proxy whose X-Forwarded-For names the client (IPv4; "" for none).
  std::string trustedProxy{};
};

class Admission {
 public:
  explicit Admission(AdmissionRules rules, std::function<int64_t()> nowMicros = {});
  const AdmissionRules& rules() const { return rules_; }
  bool roomCodeMatches(std::string_view code) const;
  // A seat of the address is held for a join until it is given back.
  bool takeSeat(const std::string& address);
  void giveBackSeat(const std::string& address);
  RateLimiter requests;
  RateLimiter joins;
  // Pings have their own bucket: a follower sends a few at once to set its
  // clock, then one every few seconds.
  RateLimiter pings;

 private:
  AdmissionRules rules_;
  std::mutex mutex_;
  std::unordered_map<std::string, int> seats_;
};

// A short code of letters and digits nobody confuses (no 0/O, 1/I/L), from
// 64 random bits.
std::string makeRoomCode(uint64_t random);

// The token of the request's cookie, "" when it has none of the right form.
std::string cookieToken(std::string_view cookieHeader);
// The value of `key` in a form body; false when the body is not a form
// holding it once.
bool formValue(std::string_view body, std::string_view key, std::string& value);

// Every request but the event stream.  `respond` is called once, at once
// or (for a request the room must take) once the room answered.
// sky: the program's page served at /sky/ (null: none).
void handleRequest(const HttpRequest& request, Gateway& gateway, Admission& admission,
                   std::function<void(HttpResponse)> respond, const SkySite* sky = nullptr);
// The same for a gateway that answers at once (the tests, the fuzzer).
HttpResponse handleRequest(const HttpRequest& request, Gateway& gateway, Admission& admission,
                           const SkySite* sky = nullptr);
// The sentence of /sky/ when this program has no page to serve there.
extern const char* const kNoSky;
// The event stream's first check: nothing when it may go on (the stream
// itself is the server's), else the response that refuses it.
std::optional<HttpResponse> refuseEventStream(const HttpRequest& request, Gateway& gateway,
                                              Admission& admission);
// One event of the stream.
std::string stateEvent(const std::string& state);

}  // namespace zerath::classroom
