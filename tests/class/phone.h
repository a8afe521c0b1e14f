#pragma once
// A participant's phone as a script: joins, answers and reads its state
// over HTTP, holding its token as the page's cookie would.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "class/room/http_handlers.h"

namespace zerath::classroom::test_support {

class Phone {
 public:
  explicit Phone(int port) : client_("127.0.0.1", port) {
    client_.set_read_timeout(30, 0);
    client_.set_connection_timeout(10, 0);
  }
  std::string token;

  int join(const std::string& name) {
    auto r = post("/api/join", "name=" + name);
    if (r.status == 200) {
      const std::string cookie = r.get_header_value("Set-Cookie");
      token = cookieToken(cookie.substr(0, cookie.find(';')));
    }
    return r.status;
  }
  // The status and the body of an answer.
  std::pair<int, std::string> answer(const std::string& estimate) {
    auto r = post("/api/answer", "estimate=" + estimate);
    return {r.status, r.body};
  }
  httplib::Response get(const std::string& path) {
    auto r = client_.Get(path.c_str(), headers());
    return r ? *r : httplib::Response{};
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

 private:
  httplib::Headers headers() const {
    if (token.empty()) return {};
    return {{"Cookie", std::string(kCookieName) + "=" + token}};
  }
  httplib::Response post(const std::string& path, const std::string& body) {
    auto r = client_.Post(path.c_str(), headers(), body, "application/x-www-form-urlencoded");
    return r ? *r : httplib::Response{};
  }
  httplib::Client client_;
};

}  // namespace zerath::classroom::test_support
