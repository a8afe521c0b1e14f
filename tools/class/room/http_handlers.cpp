/*
 * Turns one parsed request into one response. handleRequest checks the Host first, then serves the
 * sky's paths and the embedded page, and lets calls below /api/ through to the Gateway only after
 * an origin check for those that change something and a rate limit. The participant is known by
 * the token in the cookie. Admission carries what lasts between requests, the buckets and the
 * seats, under locks of their own. Joins and answers are completed in a callback from the Gateway,
 * possibly after handleRequest has returned, so Admission must outlive them.
 */
#include "class/room/http_handlers.h"

#include <algorithm>

#include "class/room/download_name.h"
#include "class/room/json_text.h"

namespace zerath::classroom {

namespace {

constexpr size_t kTokenLength = 32;
// A participant's device polls every 2 s and sends now and then; a burst of
// 30 and 5 a second leaves a normal page far from the limit.
constexpr const char* kTooMany = "Too many requests: wait a moment.";
constexpr const char* kNotFound = "There is nothing here.";
constexpr const char* kTooManyJoins = "Too many attempts to join from here: wait a minute.";
constexpr const char* kScanTheCode =
    "Scan the QR code on the screen to join: it carries the room's code.";
constexpr const char* kOtherPage = "This request came from another page and was refused.";
constexpr const char* kWrongHost = "This server answers only at the address on the screen.";
// The room code's letters: none that reads as another.
constexpr std::string_view kCodeLetters = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr int kCodeLength = 6;

int64_t steadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

HttpResponse json(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  // State and results differ from one participant to the next and change with time, so no cache
  // may keep them.
  r.headers.push_back({"Cache-Control", "no-store"});
  return r;
}

HttpResponse error(int status, std::string_view text) { return json(status, jsonError(text)); }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes form encoding: "a%20b+c" gives "a b c". An escape without two hex digits after it, such
// as "%4" or "%zz", fails the whole text, and `out` then holds only the part before it.
bool percentDecode(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '+') {
      out += ' ';
    } else if (in[i] == '%') {
      if (i + 2 >= in.size()) return false;
      const int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += in[i];
    }
  }
  return true;
}

bool isForm(const std::string& contentType) {
  const std::string_view form = "application/x-www-form-urlencoded";
  // Only the start is compared, so a type followed by "; charset=UTF-8" is accepted too.
  return contentType.compare(0, form.size(), form) == 0;
}

// HttpOnly keeps the token from the page's scripts, and SameSite=Strict keeps the browser from
// sending it with requests that other sites start. The cookie lasts 86400 seconds, one day.
std::string cookieHeader(const std::string& token) {
  return std::string(kCookieName) + "=" + token +
         "; HttpOnly; SameSite=Strict; Path=/; Max-Age=86400";
}

void addPageHeaders(HttpResponse& r) {
  r.headers.push_back({"X-Content-Type-Options", "nosniff"});
  r.headers.push_back({"X-Frame-Options", "DENY"});
  r.headers.push_back({"Referrer-Policy", "no-referrer"});
  // The page runs only its own script and style, whatever a name holds.
  r.headers.push_back({"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"});
}

// Only a join that succeeded sets the cookie, so a refused one leaves the browser's present token
// as it was.
HttpResponse withCookie(const Reply& reply, RequestKind kind) {
  HttpResponse r = json(reply.status, reply.body);
  if (reply.status == 200 && kind == RequestKind::Join && !reply.token.empty())
    r.headers.push_back({"Set-Cookie", cookieHeader(reply.token)});
  return r;
}

// Every refusal returns at once, and the last step hands `respond` to the callback, so it is
// called by one path only. The size is checked before the body is decoded.
void post(const HttpRequest& request, Gateway& gateway, Admission& admission,
          const std::string& token, RequestKind kind, std::string_view field,
          std::function<void(HttpResponse)> respond) {
  if (request.body.size() > kMaxBody) return respond(error(413, "The request is too large."));
  std::string value;
  if (!isForm(request.contentType) || !formValue(request.body, field, value))
    return respond(error(400, "The request is not understood."));
  if (kind == RequestKind::Answer && !gateway.knows(token))
    return respond(error(401, "Join first: this device is not known here."));
  // A token the room knows skips the attempt limit, the code and the seat, so a participant who
  // joins again does not take a second seat.
  if (kind == RequestKind::Join && !gateway.knows(token)) {
    // A new participant: only from the room, and only a few per address.
    if (!admission.joins.allow(request.remote)) return respond(error(429, kTooManyJoins));
    // The attempt is already spent when the code is compared, so wrong codes count as well: by the
    // default rules ten at once, then one every 5 seconds.
    std::string code;
    if (!formValue(request.body, "room", code) || !admission.roomCodeMatches(code))
      return respond(error(403, kScanTheCode));
    // The seat is taken before the room answers, so that joins under way at the same moment are
    // counted against the limit. The callback gives it back when the room refuses.
    if (!admission.takeSeat(request.remote))
      return respond(error(403, "This network address has " +
                                    std::to_string(admission.rules().seatsPerAddress) +
                                    " participants already: no more can join from it."));
    // The request may be gone by the time the reply comes, so the callback carries its own copy of
    // the address.
    const std::string remote = request.remote;
    return gateway.submitThen(kind, token, value,
                              [&admission, remote, respond = std::move(respond)](Reply reply) {
                                if (reply.status != 200) admission.giveBackSeat(remote);
                                respond(withCookie(reply, RequestKind::Join));
                              });
  }
  gateway.submitThen(kind, token, value, [kind, respond = std::move(respond)](Reply reply) {
    respond(withCookie(reply, kind));
  });
}

// A follower's ping: answered at once, and by a pong with the server's
// time on that participant's streams.
HttpResponse ping(const HttpRequest& request, Gateway& gateway, const std::string& token) {
  std::string t;
  // `t` is put into the pong's JSON without quotes, so anything but a number has to be stopped
  // here.
  if (!isForm(request.contentType) || !formValue(request.body, "t", t) || !isJsonNumber(t))
    return error(400, "The request is not understood.");
  if (!gateway.knows(token)) return error(401, "Join first: this device is not known here.");
  // Without a feed the ping is still answered with 200, but no pong follows.
  if (FollowFeed* feed = gateway.followFeed()) feed->pong(token, t);
  return json(200, "{\"ok\":true}");
}

HttpResponse results(Gateway& gateway, const std::string& token) {
  auto block = gateway.results(token);
  if (!block) return error(404, "Your results are ready when the trainer ends the session.");
  HttpResponse r = json(200, block->second);
  r.contentType = "text/plain; charset=utf-8";
  r.headers.push_back({"Content-Disposition", resultsDisposition(block->first)});
  return r;
}

// Whether the request may go on; the bucket is the participant's when the
// room knows their token, else the address's.
bool admitted(const HttpRequest& request, Gateway& gateway, Admission& admission,
              const std::string& token) {
  // A token the room does not know counts against the address, so changing the cookie does not
  // bring a fresh bucket. The prefixes keep tokens and addresses apart in the one table.
  const bool known = !token.empty() && gateway.knows(token);
  return admission.requests.allow(known ? "t:" + token : "a:" + request.remote);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lowered(std::string_view text) {
  std::string out;
  for (char c : text) out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

// The Host names the address the connection reached (or localhost there,
// when that is the loopback): a page of another name (DNS rebinding) is
// refused.
bool hostServed(const HttpRequest& request, const AdmissionRules& rules) {
  if (rules.publicAddress && rules.publicAddress->isHost(request.host)) return true;
  if (request.served.empty()) return false;
  const size_t colon = request.served.rfind(':');
  const std::string address = request.served.substr(0, colon);
  const std::string port = colon == std::string::npos ? "" : request.served.substr(colon + 1);
  const std::string host = lowered(request.host);
  std::vector<std::string> names = {address};
  if (address.rfind("127.", 0) == 0) names.push_back("localhost");
  for (const std::string& name : names)
    if (host == name + ":" + port || (port == "80" && host == name)) return true;
  return false;
}

// A request that changes something comes from the page itself: from its
// own origin (scheme, address and port), as the browser tells.
bool sameOrigin(const HttpRequest& request, const AdmissionRules& rules) {
  // A missing Sec-Fetch-Site decides nothing, as older browsers do not send it; the Origin is
  // looked at next.
  if (!request.fetchSite.empty() && request.fetchSite != "same-origin") return false;
  if (request.origin.empty()) return true;  // not a browser's page, or an old browser
  // Through the proxy the page's origin is the public address's.
  if (rules.publicAddress && rules.publicAddress->isHost(request.host))
    return lowered(request.origin) == rules.publicAddress->origin();
  // hostServed has already tied the Host to this server, so an Origin that agrees with the Host is
  // the server's own. Called without that check, this comparison would prove little.
  return lowered(request.origin) == "http://" + lowered(request.host);
}

// /sky and /sky?room=C lead to the page in its following mode; the code
// is passed on only when it is letters and digits.
HttpResponse skyRedirect(const HttpRequest& request) {
  std::string room = request.roomQuery;
  // The code is written into a header and a query, so a line break or an "&" must not get through.
  // An unfit code is dropped and the redirect still happens.
  const bool plain =
      room.size() <= 16 && std::all_of(room.begin(), room.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      });
  if (!plain) room.clear();
  HttpResponse r;
  r.status = 302;
  r.contentType = "text/plain; charset=utf-8";
  r.headers.push_back(
      {"Location", room.empty() ? "/sky/?follow=1" : "/sky/?room=" + room + "&follow=1"});
  r.headers.push_back({"Cache-Control", "no-store"});
  return r;
}

// A file of the program's page below /sky/.
HttpResponse skyFile(const HttpRequest& request, const SkySite* sky) {
  if (sky == nullptr || !sky->found()) return error(404, kNoSky);
  // The caller has made sure that the path begins with "/sky/", which is 5 characters:
  // "/sky/app.js" leaves "app.js". For "/sky/" itself the rest is empty, and is looked up without
  // the path check.
  const std::string_view path = std::string_view(request.path).substr(5);
  const SkyFile* file = path.empty() || isSkyPath(path) ? sky->file(path) : nullptr;
  if (file == nullptr) return error(404, kNotFound);
  HttpResponse r;
  r.contentType = file->contentType;
  // Only a view of the file's bytes: they must stay in place until the response has been sent.
  r.lasting = file->body;
  // Brotli is taken first when the browser accepts both.
  if (file->brotli && acceptsEncoding(request.acceptEncoding, "br")) {
    r.lasting = *file->brotli;
    r.headers.push_back({"Content-Encoding", "br"});
  } else if (file->gzip && acceptsEncoding(request.acceptEncoding, "gzip")) {
    r.lasting = *file->gzip;
    r.headers.push_back({"Content-Encoding", "gzip"});
  }
  // Sent with the plain body too, once a compressed one exists: a shared cache must not give one
  // browser the form chosen for another.
  if (file->brotli || file->gzip) r.headers.push_back({"Vary", "Accept-Encoding"});
  // A new build of the page is taken at once: the browser asks each time.
  r.headers.push_back({"Cache-Control", "no-cache"});
  r.headers.push_back({"X-Content-Type-Options", "nosniff"});
  r.headers.push_back({"X-Frame-Options", "DENY"});
  r.headers.push_back({"Referrer-Policy", "no-referrer"});
  return r;
}

}  // namespace

const char* const kNoSky =
    "The sky is not here: this zerath-class has no page to serve (build it with "
    "./scripts/web.sh --build, or name its folder with --site).";

Admission::Admission(AdmissionRules rules, std::function<int64_t()> nowMicros)
    : requests(30, 5, nowMicros),
      joins(rules.joinBurst, rules.joinsPerSecond, nowMicros),
      pings(10, 10, nowMicros),
      rules_(std::move(rules)) {}

bool Admission::roomCodeMatches(std::string_view code) const {
  // An empty room code matches nothing, not even an empty entry, so without a code no new
  // participant gets in.
  if (rules_.roomCode.empty() || code.size() != rules_.roomCode.size()) return false;
  // Only the typed code is raised to capitals, so the rules must hold theirs in capitals: "k7m2pq"
  // matches "K7M2PQ".
  for (size_t i = 0; i < code.size(); ++i)
    if (upper(code[i]) != rules_.roomCode[i]) return false;
  return true;
}

bool Admission::takeSeat(const std::string& address) {
  std::lock_guard lock(mutex_);
  // An address not seen before starts at 0. With the default of 4 seats, the fifth join from it is
  // refused and the count stays at 4.
  int& taken = seats_[address];
  if (taken >= rules_.seatsPerAddress) return false;
  ++taken;
  return true;
}

void Admission::giveBackSeat(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = seats_.find(address);
  // The count does not go below 0, so a seat returned once too often does not add one to the
  // address.
  if (it != seats_.end() && it->second > 0) --it->second;
}

// Reads the number as digits in base 31, the lowest first. 33 gives 33 % 31 = 2, the letter '4',
// then 33 / 31 = 1, the letter '3', then four times '2' for the zeros left: "432222".
std::string makeRoomCode(uint64_t random) {
  std::string code;
  for (int i = 0; i < kCodeLength; ++i) {
    code += kCodeLetters[random % kCodeLetters.size()];
    random /= kCodeLetters.size();
  }
  return code;
}

RateLimiter::RateLimiter(double burst, double perSecond, std::function<int64_t()> nowMicros)
    : burst_(burst), perSecond_(perSecond), now_(nowMicros ? std::move(nowMicros) : steadyMicros) {}

bool RateLimiter::allow(const std::string& key) {
  std::lock_guard lock(mutex_);
  const int64_t now = now_();
  // Buckets full again are forgotten, so that the table stays small.
  if (buckets_.size() > 4096) {
    // A bucket that would be full by now behaves just like a new one, so erasing it changes no
    // answer. Those still refilling stay, even if the table remains large.
    for (auto it = buckets_.begin(); it != buckets_.end();)
      it = (now - it->second.last) * perSecond_ / 1e6 + it->second.tokens >= burst_
               ? buckets_.erase(it)
               : std::next(it);
  }
  // A key seen for the first time starts with a full bucket; an existing one is left as it is.
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  // Refills by the time passed, up to the burst. At 5 a second, 200000 microseconds add exactly 1
  // token; smaller parts are kept as fractions, so frequent calls lose nothing.
  b.tokens = std::min(burst_, b.tokens + (now - b.last) * perSecond_ / 1e6);
  b.last = now;
  // A refused call costs no token, so asking too often does not put off the next request allowed.
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

std::string cookieToken(std::string_view header) {
  const std::string prefix = std::string(kCookieName) + "=";
  while (!header.empty()) {
    const size_t end = header.find(';');
    std::string_view part = header.substr(0, end);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    // The first cookie of this name decides: if its value is not 32 lowercase hex digits the
    // result is empty, even when a later one would fit.
    if (part.substr(0, prefix.size()) == prefix) {
      std::string_view token = part.substr(prefix.size());
      const bool wellFormed =
          token.size() == kTokenLength && std::all_of(token.begin(), token.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
          });
      return wellFormed ? std::string(token) : std::string();
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return "";
}

// The whole body is read even after the key is found, so that a second one is noticed.
// "name=Ann&name=Bo" returns false although `value` already holds "Ann": callers must go by the
// result.
bool formValue(std::string_view body, std::string_view key, std::string& value) {
  bool found = false;
  while (true) {
    const size_t end = body.find('&');
    std::string_view pair = body.substr(0, end);
    const size_t eq = pair.find('=');
    std::string name, text;
    // Names are decoded before they are compared, so "n%61me" counts as "name". A broken escape in
    // any name refuses the body, while the values of other keys are not decoded.
    if (!percentDecode(pair.substr(0, eq), name)) return false;
    if (name == key) {
      if (found || eq == std::string_view::npos) return false;
      if (!percentDecode(pair.substr(eq + 1), text)) return false;
      value = text;
      found = true;
    }
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return found;
}

// Makes the same two checks, in the same order, as handleRequest makes for the API, and draws on
// the same bucket, so opening streams again and again uses up a participant's other requests.
std::optional<HttpResponse> refuseEventStream(const HttpRequest& request, Gateway& gateway,
                                              Admission& admission) {
  if (!hostServed(request, admission.rules())) return error(421, kWrongHost);
  if (!admitted(request, gateway, admission, cookieToken(request.cookie)))
    return error(429, kTooMany);
  return std::nullopt;
}

// The blank line ends the event. The state has to be a single line, since a line break in it would
// cut the data short.
std::string stateEvent(const std::string& state) { return "event: state\ndata: " + state + "\n\n"; }

void handleRequest(const HttpRequest& request, Gateway& gateway, Admission& admission,
                   std::function<void(HttpResponse)> respond, const SkySite* sky) {
  if (!hostServed(request, admission.rules())) return respond(error(421, kWrongHost));
  const std::string token = cookieToken(request.cookie);
  // Takes "/sky" and what lies below it, but not a path such as "/skyline". These files and the
  // embedded page are served before any bucket is touched, so loading them costs no requests.
  if (request.path == "/sky" || request.path.rfind("/sky/", 0) == 0) {
    if (request.method != "GET" && request.method != "HEAD")
      return respond(error(405, "That is not asked this way."));
    return respond(request.path == "/sky" ? skyRedirect(request) : skyFile(request, sky));
  }
  if (request.method == "GET") {
    for (const SiteFile& file : siteFiles()) {
      if (request.path != file.path) continue;
      HttpResponse r;
      r.contentType = std::string(file.contentType);
      r.body = std::string(file.body);
      addPageHeaders(r);
      return respond(std::move(r));
    }
  }
  if (request.path.compare(0, 5, "/api/") != 0) return respond(error(404, kNotFound));
  const bool reads = request.method == "GET" || request.method == "HEAD";
  // Checked before the limits, so a request started by another page does not use up the
  // participant's tokens.
  if (!reads && !sameOrigin(request, admission.rules())) return respond(error(403, kOtherPage));
  // Handled before the general limit, so that pings draw on their own bucket and leave the one for
  // joining and answering alone.
  if (request.path == "/api/ping") {
    if (request.method != "POST") return respond(error(405, "That is not asked this way."));
    if (!admission.pings.allow(token.empty() ? "a:" + request.remote : "t:" + token))
      return respond(error(429, kTooMany));
    return respond(ping(request, gateway, token));
  }
  if (!admitted(request, gateway, admission, token)) return respond(error(429, kTooMany));
  if (request.path == "/api/join" && request.method == "POST")
    return post(request, gateway, admission, token, RequestKind::Join, "name", std::move(respond));
  if (request.path == "/api/answer" && request.method == "POST")
    return post(request, gateway, admission, token, RequestKind::Answer, "estimate",
                std::move(respond));
  if (request.path == "/api/state" && request.method == "GET")
    return respond(json(200, gateway.state(token)));
  if (request.path == "/api/results" && request.method == "GET")
    return respond(results(gateway, token));
  // Reached only when the path exists but the method did not fit: that is a 405, while an unknown
  // path gets a 404.
  if (request.path == "/api/join" || request.path == "/api/answer" ||
      request.path == "/api/state" || request.path == "/api/results")
    return respond(error(405, "That is not asked this way."));
  respond(error(404, kNotFound));
}

HttpResponse handleRequest(const HttpRequest& request, Gateway& gateway, Admission& admission,
                           const SkySite* sky) {
  HttpResponse out;
  // The callback writes to a local variable, so the gateway must answer before this call returns.
  // A later answer would write to a variable that is gone.
  handleRequest(
      request, gateway, admission, [&out](HttpResponse r) { out = std::move(r); }, sky);
  return out;
}

}  // namespace zerath::classroom
