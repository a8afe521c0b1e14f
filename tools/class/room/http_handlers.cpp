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

int64_t steadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

HttpResponse json(int status, std::string body) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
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
  return contentType.compare(0, form.size(), form) == 0;
}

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

HttpResponse post(const HttpRequest& request, Gateway& gateway, const std::string& token,
                  RequestKind kind, std::string_view field) {
  if (request.body.size() > kMaxBody) return error(413, "The request is too large.");
  std::string value;
  if (!isForm(request.contentType) || !formValue(request.body, field, value))
    return error(400, "The request is not understood.");
  if (kind == RequestKind::Answer && !gateway.knows(token))
    return error(401, "Join first: this device is not known here.");
  Reply reply = gateway.submit(kind, token, value);
  HttpResponse r = json(reply.status, reply.body);
  if (reply.status == 200 && kind == RequestKind::Join && !reply.token.empty())
    r.headers.push_back({"Set-Cookie", cookieHeader(reply.token)});
  return r;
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
bool admitted(const HttpRequest& request, Gateway& gateway, RateLimiter& limiter,
              const std::string& token) {
  const bool known = !token.empty() && gateway.knows(token);
  return limiter.allow(known ? "t:" + token : "a:" + request.remote);
}

}  // namespace

RateLimiter::RateLimiter(double burst, double perSecond, std::function<int64_t()> nowMicros)
    : burst_(burst), perSecond_(perSecond), now_(nowMicros ? std::move(nowMicros) : steadyMicros) {}

bool RateLimiter::allow(const std::string& key) {
  std::lock_guard lock(mutex_);
  const int64_t now = now_();
  // Buckets full again are forgotten, so that the table stays small.
  if (buckets_.size() > 4096) {
    for (auto it = buckets_.begin(); it != buckets_.end();)
      it = (now - it->second.last) * perSecond_ / 1e6 + it->second.tokens >= burst_
               ? buckets_.erase(it)
               : std::next(it);
  }
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
  Bucket& b = it->second;
  b.tokens = std::min(burst_, b.tokens + (now - b.last) * perSecond_ / 1e6);
  b.last = now;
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

bool formValue(std::string_view body, std::string_view key, std::string& value) {
  bool found = false;
  while (true) {
    const size_t end = body.find('&');
    std::string_view pair = body.substr(0, end);
    const size_t eq = pair.find('=');
    std::string name, text;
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

std::optional<HttpResponse> refuseEventStream(const HttpRequest& request, Gateway& gateway,
                                              RateLimiter& limiter) {
  if (!admitted(request, gateway, limiter, cookieToken(request.cookie)))
    return error(429, kTooMany);
  return std::nullopt;
}

std::string stateEvent(const std::string& state) { return "event: state\ndata: " + state + "\n\n"; }

HttpResponse handleRequest(const HttpRequest& request, Gateway& gateway, RateLimiter& limiter) {
  const std::string token = cookieToken(request.cookie);
  if (request.method == "GET") {
    for (const SiteFile& file : siteFiles()) {
      if (request.path != file.path) continue;
      HttpResponse r;
      r.contentType = std::string(file.contentType);
      r.body = std::string(file.body);
      addPageHeaders(r);
      return r;
    }
  }
  if (request.path.compare(0, 5, "/api/") != 0) {
    HttpResponse r = error(404, kNotFound);
    return r;
  }
  if (!admitted(request, gateway, limiter, token)) return error(429, kTooMany);
  if (request.path == "/api/join" && request.method == "POST")
    return post(request, gateway, token, RequestKind::Join, "name");
  if (request.path == "/api/answer" && request.method == "POST")
    return post(request, gateway, token, RequestKind::Answer, "estimate");
  if (request.path == "/api/state" && request.method == "GET")
    return json(200, gateway.state(token));
  if (request.path == "/api/results" && request.method == "GET") return results(gateway, token);
  if (request.path == "/api/join" || request.path == "/api/answer" ||
      request.path == "/api/state" || request.path == "/api/results")
    return error(405, "That is not asked this way.");
  return error(404, kNotFound);
}

}  // namespace zerath::classroom
