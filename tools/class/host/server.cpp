#include "class/host/server.h"

#include <httplib.h>

namespace zerath::classroom {

namespace {

// Every participant may hold an event stream and a request besides.
constexpr size_t kThreads = 2 * kMaxParticipants + 32;
constexpr int kMaxStreams = static_cast<int>(kMaxParticipants) + 20;
// A request must keep coming: a silent or slow sender is cut after this.
constexpr time_t kReadTimeoutSeconds = 5;
constexpr auto kPing = std::chrono::seconds(15);

HttpRequest carried(const httplib::Request& req) {
  HttpRequest r;
  r.method = req.method;
  r.path = req.path;
  r.cookie = req.get_header_value("Cookie");
  r.contentType = req.get_header_value("Content-Type");
  r.body = req.body;
  r.remote = req.remote_addr;
  return r;
}

void answer(const HttpResponse& from, httplib::Response& res) {
  res.status = from.status;
  for (const auto& [name, value] : from.headers) res.set_header(name, value);
  res.set_content(from.body, from.contentType);
}

}  // namespace

ClassServer::ClassServer(Mailbox& mailbox)
    : mailbox_(mailbox), server_(std::make_unique<httplib::Server>()), limiter_(30, 5) {}

ClassServer::~ClassServer() { stop(); }

void ClassServer::routes() {
  httplib::Server& s = *server_;
  s.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  s.set_read_timeout(kReadTimeoutSeconds, 0);
  s.set_write_timeout(kReadTimeoutSeconds, 0);
  s.set_keep_alive_timeout(kReadTimeoutSeconds);
  s.set_payload_max_length(kMaxBody);
  auto handler = [this](const httplib::Request& req, httplib::Response& res) {
    answer(handleRequest(carried(req), mailbox_, limiter_), res);
  };
  s.Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
    const HttpRequest request = carried(req);
    if (auto refused = refuseEventStream(request, mailbox_, limiter_)) return answer(*refused, res);
    if (streams_.fetch_add(1) >= kMaxStreams) {
      streams_.fetch_sub(1);
      // The page polls instead.
      return answer(HttpResponse{503, "application/json", "{\"error\":\"Too many streams.\"}", {}},
                    res);
    }
    const std::string token = cookieToken(request.cookie);
    res.set_header("Cache-Control", "no-store");
    auto shown = std::make_shared<std::string>();
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, token, shown](size_t, httplib::DataSink& sink) {
          if (shown->empty()) {
            *shown = mailbox_.state(token);
            const std::string event = stateEvent(*shown);
            return sink.write(event.data(), event.size());
          }
          std::optional<std::string> now = mailbox_.waitForChange(token, *shown, kPing);
          if (!now) return false;
          const std::string event = *now == *shown ? std::string(": ping\n\n") : stateEvent(*now);
          *shown = *now;
          return sink.is_writable() && sink.write(event.data(), event.size());
        },
        [this](bool) { streams_.fetch_sub(1); });
  });
  s.Get(".*", handler);
  s.Post(".*", handler);
  s.Put(".*", handler);
  s.Delete(".*", handler);
  s.Options(".*", handler);
  s.Patch(".*", handler);
}

bool ClassServer::start(int port, std::string& why) {
  routes();
  if (port == 0) {
    port_ = server_->bind_to_any_port("0.0.0.0");
  } else if (server_->bind_to_port("0.0.0.0", port)) {
    port_ = port;
  } else {
    port_ = -1;
  }
  if (port_ <= 0) {
    why = "cannot listen on port " + std::to_string(port) + " (is another program using it?)";
    return false;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return true;
}

void ClassServer::stop() {
  mailbox_.close();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace zerath::classroom
