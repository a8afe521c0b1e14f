#pragma once
// A participant's phone as a script: joins, answers and reads its state
// over HTTP, holding its token as the page's cookie would.  Every phone
// comes from a loopback address of its own (127.1.x.y), as phones on a
// network each have theirs, and sends what a browser's page would: the
// Host it reached, and its Origin with every change.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "class/room/http_handlers.h"

namespace zerath::classroom::test_support {

struct Response {
  int status = 0;                              // 0: no answer
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

// A fresh loopback address for each caller.
inline uint32_t nextLoopbackAddress() {
  static std::atomic<uint32_t> next{0};
  const uint32_t n = next++ % 60000;
  return 0x7F010000u | ((n / 250 + 1) << 8) | (n % 250 + 1);
}

// One request on a new connection from `from` (host order); the whole
// reply, read until the server closes.
inline std::string exchange(int port, uint32_t from, const std::string& text,
                            int timeoutSeconds = 30) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(from);
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  timeval limit{timeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string got;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    (void)!::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
      got.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return got;
}

inline Response parseResponse(const std::string& raw) {
  Response r;
  const size_t end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return r;
  r.status = std::atoi(raw.c_str() + 9);
  size_t at = raw.find("\r\n") + 2;
  while (at < end) {
    const size_t eol = raw.find("\r\n", at);
    const std::string line = raw.substr(at, eol - at);
    const size_t colon = line.find(':');
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    r.headers[name] = value;
    at = eol + 2;
  }
  std::string body = raw.substr(end + 4);
  if (r.header("transfer-encoding") == "chunked") {
    std::string whole;
    size_t p = 0;
    while (p < body.size()) {
      const size_t eol = body.find("\r\n", p);
      if (eol == std::string::npos) break;
      const size_t n = std::strtoul(body.substr(p, eol - p).c_str(), nullptr, 16);
      if (n == 0) break;
      whole += body.substr(eol + 2, n);
      p = eol + 2 + n + 2;
    }
    body = whole;
  }
  r.body = body;
  return r;
}

class Phone {
 public:
  explicit Phone(int port, std::string room = "")
      : port_(port), room_(std::move(room)), from_(nextLoopbackAddress()) {}
  std::string token;

  int join(const std::string& name) {
    std::string body = "name=" + name;
    if (!room_.empty()) body += "&room=" + room_;
    Response r = post("/api/join", body);
    if (r.status == 200) {
      const std::string cookie = r.header("set-cookie");
      token = cookieToken(cookie.substr(0, cookie.find(';')));
    }
    return r.status;
  }
  // The status and the body of an answer.
  std::pair<int, std::string> answer(const std::string& estimate) {
    Response r = post("/api/answer", "estimate=" + estimate);
    return {r.status, r.body};
  }
  Response get(const std::string& path) {
    return parseResponse(exchange(port_, from_, head("GET", path) + "\r\n"));
  }
  Response post(const std::string& path, const std::string& body) {
    return parseResponse(
        exchange(port_, from_,
                 head("POST", path) + "Origin: http://" + host() + "\r\n" +
                     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n" + body));
  }
  std::string state() { return get("/api/state").body; }
  // Polls the state (four times a second, under the rate limit) until it
  // holds `text`; the state then, or "" when it never came.
  std::string waitFor(const std::string& text,
                      std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      const std::string s = state();
      if (s.find(text) != std::string::npos) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return "";
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  uint32_t address() const { return from_; }

 private:
  std::string head(const std::string& method, const std::string& path) const {
    std::string h =
        method + " " + path + " HTTP/1.1\r\nHost: " + host() + "\r\nConnection: close\r\n";
    if (!token.empty()) h += "Cookie: " + std::string(kCookieName) + "=" + token + "\r\n";
    return h;
  }
  int port_;
  std::string room_;
  uint32_t from_;
};

}  // namespace zerath::classroom::test_support
