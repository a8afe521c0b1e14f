#include "class/host/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace zerath::classroom {

namespace {

using Clock = std::chrono::steady_clock;

// Answered to a first request that did not arrive whole in time.
constexpr std::string_view kTooSlow =
    "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
// Beyond this a request's head is refused (431 or 414) by the library.
constexpr size_t kConnectionMemory = 16 * 1024;

std::string addressText(const sockaddr* a) {
  if (a == nullptr || a->sa_family != AF_INET) return "";
  sockaddr_in in{};
  std::memcpy(&in, a, sizeof in);
  char text[INET_ADDRSTRLEN] = {};
  if (inet_ntop(AF_INET, &in.sin_addr, text, sizeof text) == nullptr) return "";
  return text;
}

// The address and port a connection reached.
std::string servedText(int fd) {
  sockaddr_in in{};
  socklen_t size = sizeof in;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &size) != 0) return "";
  return addressText(reinterpret_cast<sockaddr*>(&in)) + ":" + std::to_string(ntohs(in.sin_port));
}

std::string header(MHD_Connection* c, const char* name) {
  const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
  return v == nullptr ? "" : v;
}

MHD_Result send(MHD_Connection* c, const HttpResponse& r) {
  // The sky's files outlive the server: sent from where they are.
  MHD_Response* response =
      r.lasting.empty()
          ? MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                            MHD_RESPMEM_MUST_COPY)
          : MHD_create_response_from_buffer(r.lasting.size(), const_cast<char*>(r.lasting.data()),
                                            MHD_RESPMEM_PERSISTENT);
  if (response == nullptr) return MHD_NO;
  MHD_add_response_header(response, "Content-Type", r.contentType.c_str());
  for (const auto& [name, value] : r.headers)
    MHD_add_response_header(response, name.c_str(), value.c_str());
  const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(r.status), response);
  MHD_destroy_response(response);
  return queued;
}

HttpResponse jsonError(int status, const char* text) {
  return HttpResponse{status,
                      "application/json",
                      std::string("{\"error\":\"") + text + "\"}",
                      {{"Cache-Control", "no-store"}},
                      {}};
}

}  // namespace

// A connection as the deadline sees it.
struct Tracked {
  int fd = -1;
  std::string served;
  std::string peer;         // the address it comes from
  Clock::time_point since;  // when its current request began
  bool arrived = false;     // the current request is whole
  bool reused = false;      // it served a request before
  bool cut = false;
};

// One request while it arrives and is answered.
struct Exchange {
  HttpRequest request;
  bool oversized = false;
  // Between the handler and a reply from another thread.
  std::mutex mutex;
  bool inHandler = true;
  std::optional<HttpResponse> ready;
};

// An event stream: its connection waits suspended while nothing is new.
struct Stream {
  ClassServer::Impl* server = nullptr;
  MHD_Connection* connection = nullptr;
  std::string token, shown;
  // What is to be sent, in order; `sent` of the first is out already.
  std::deque<EventText> out;
  size_t sent = 0;
  FollowFeed::Cursor cursor;
  std::mutex mutex;
  bool suspended = false;
  Clock::time_point lastSent;
};

struct ClassServer::Impl {
  Impl(Mailbox& m, AdmissionRules rules, ServerLimits l, const SkySite* s)
      : mailbox(m), admission(std::move(rules)), limits(l), sky(s) {}
  Mailbox& mailbox;
  Admission admission;
  ServerLimits limits;
  const SkySite* sky;
  MHD_Daemon* daemon = nullptr;
  int port = 0;

  // Guards the tables and `stopping`: a reply from another thread checks
  // `stopping` before it touches a connection.
  std::mutex mutex;
  std::set<Tracked*> connections;
  std::set<Stream*> streams;
  // Open connections by address (the library's own thread alone).
  std::unordered_map<std::string, unsigned> perAddress;
  std::atomic<bool> stopping{false};

  std::thread sweeper;
  std::mutex sweepMutex;
  std::condition_variable sweepWake;
  bool sweepEnd = false;

  static MHD_Result acceptPolicy(void* cls, const sockaddr* address, socklen_t);
  static void onConnection(void* cls, MHD_Connection* c, void** context,
                           MHD_ConnectionNotificationCode code);
  static void onCompleted(void* cls, MHD_Connection* c, void** request, MHD_RequestTerminationCode);
  static MHD_Result onRequest(void* cls, MHD_Connection* c, const char* url, const char* method,
                              const char* version, const char* data, size_t* size, void** request);
  static ssize_t readStream(void* cls, uint64_t, char* buffer, size_t max);
  static void endStream(void* cls);

  // The request is whole (or refused): its deadline no longer runs.
  void arrived(MHD_Connection* c);
  MHD_Result answer(MHD_Connection* c, const std::shared_ptr<Exchange>& x);
  MHD_Result openStream(MHD_Connection* c, const HttpRequest& request);
  // token: only that participant's streams.
  void wakeStreams(bool onlyPingDue, const std::string* token = nullptr);
  void sweep();
};

// Called on the library's thread before a connection is taken, as the
// notifications are: the count is never behind.
MHD_Result ClassServer::Impl::acceptPolicy(void* cls, const sockaddr* address, socklen_t) {
  auto* self = static_cast<Impl*>(cls);
  const std::string from = addressText(address);
  if (!self->limits.trustedProxy.empty() && from == self->limits.trustedProxy) return MHD_YES;
  std::lock_guard lock(self->mutex);
  const auto it = self->perAddress.find(from);
  return it == self->perAddress.end() || it->second < self->limits.perAddress ? MHD_YES : MHD_NO;
}

void ClassServer::Impl::onConnection(void* cls, MHD_Connection* c, void** context,
                                     MHD_ConnectionNotificationCode code) {
  auto* self = static_cast<Impl*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* t = new Tracked;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
    t->fd = info ? info->connect_fd : -1;
    t->served = t->fd >= 0 ? servedText(t->fd) : "";
    const MHD_ConnectionInfo* peer = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    t->peer = peer ? addressText(peer->client_addr) : "";
    t->since = Clock::now();
    *context = t;
    std::lock_guard lock(self->mutex);
    self->connections.insert(t);
    ++self->perAddress[t->peer];
    return;
  }
  // Told before the socket is closed: the sweep never touches a socket
  // number that another connection may have been given since.
  auto* t = static_cast<Tracked*>(*context);
  if (t == nullptr) return;
  {
    std::lock_guard lock(self->mutex);
    self->connections.erase(t);
    if (auto it = self->perAddress.find(t->peer); it != self->perAddress.end() && --it->second == 0)
      self->perAddress.erase(it);
  }
  delete t;
  *context = nullptr;
}

void ClassServer::Impl::onCompleted(void* cls, MHD_Connection* c, void** request,
                                    MHD_RequestTerminationCode) {
  auto* self = static_cast<Impl*>(cls);
  delete static_cast<std::shared_ptr<Exchange>*>(*request);
  *request = nullptr;
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  if (info == nullptr || info->socket_context == nullptr) return;
  // A kept-alive connection: the next request's time runs from now.
  auto* t = static_cast<Tracked*>(info->socket_context);
  std::lock_guard lock(self->mutex);
  t->since = Clock::now();
  t->arrived = false;
  t->reused = true;
}

MHD_Result ClassServer::Impl::onRequest(void* cls, MHD_Connection* c, const char* url,
                                        const char* method, const char*, const char* data,
                                        size_t* size, void** request) {
  auto* self = static_cast<Impl*>(cls);
  if (*request == nullptr) {
    auto x = std::make_shared<Exchange>();
    HttpRequest& r = x->request;
    r.method = method;
    r.path = url;
    r.cookie = header(c, "Cookie");
    r.contentType = header(c, "Content-Type");
    r.host = header(c, "Host");
    r.origin = header(c, "Origin");
    r.fetchSite = header(c, "Sec-Fetch-Site");
    r.acceptEncoding = header(c, "Accept-Encoding");
    const char* room = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "room");
    r.roomQuery = room == nullptr ? "" : room;
    const MHD_ConnectionInfo* peer = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    r.remote = clientAddress(peer ? addressText(peer->client_addr) : "",
                             header(c, "X-Forwarded-For"), self->admission.rules().trustedProxy);
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context)
      r.served = static_cast<Tracked*>(info->socket_context)->served;
    *request = new std::shared_ptr<Exchange>(x);
    // A body announced too large is refused before it is read.
    const std::string length = header(c, "Content-Length");
    if (length.size() > 9 || (!length.empty() && std::atol(length.c_str()) > long{kMaxBody})) {
      x->oversized = true;
      self->arrived(c);
      return send(c, jsonError(413, "The request is too large."));
    }
    return MHD_YES;
  }
  const std::shared_ptr<Exchange> held = *static_cast<std::shared_ptr<Exchange>*>(*request);
  Exchange& x = *held;
  if (*size > 0) {
    if (x.request.body.size() + *size > kMaxBody)
      x.oversized = true;
    else
      x.request.body.append(data, *size);
    *size = 0;
    return MHD_YES;
  }
  self->arrived(c);
  if (x.oversized) return send(c, jsonError(413, "The request is too large."));
  if (x.request.path == "/api/events" && x.request.method == "GET")
    return self->openStream(c, x.request);
  return self->answer(c, held);
}

void ClassServer::Impl::arrived(MHD_Connection* c) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  if (info == nullptr || info->socket_context == nullptr) return;
  std::lock_guard lock(mutex);
  static_cast<Tracked*>(info->socket_context)->arrived = true;
}

MHD_Result ClassServer::Impl::answer(MHD_Connection* c, const std::shared_ptr<Exchange>& x) {
  // The reply comes at once, or later from the thread that wrote the
  // journal: then the connection waits suspended, and the reply resumes it.
  handleRequest(
      x->request, mailbox, admission,
      [this, c, x](HttpResponse r) {
        std::lock_guard lock(x->mutex);
        if (x->inHandler) {
          x->ready = std::move(r);
          return;
        }
        std::lock_guard tables(mutex);
        if (stopping) return;
        send(c, r);
        MHD_resume_connection(c);
      },
      sky);
  std::lock_guard lock(x->mutex);
  x->inHandler = false;
  if (x->ready) return send(c, *x->ready);
  MHD_suspend_connection(c);
  return MHD_YES;
}

MHD_Result ClassServer::Impl::openStream(MHD_Connection* c, const HttpRequest& request) {
  if (auto refused = refuseEventStream(request, mailbox, admission)) return send(c, *refused);
  auto stream = std::make_unique<Stream>();
  {
    std::lock_guard lock(mutex);
    // The page polls instead.
    if (static_cast<int>(streams.size()) >= limits.streams)
      return send(c, jsonError(503, "Too many streams."));
    stream->server = this;
    stream->connection = c;
    stream->token = cookieToken(request.cookie);
    stream->lastSent = Clock::now();
    streams.insert(stream.get());
  }
  MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 1024, readStream,
                                                             stream.get(), endStream);
  if (response == nullptr) {
    std::lock_guard lock(mutex);
    streams.erase(stream.get());
    return MHD_NO;
  }
  stream.release();  // endStream frees it
  MHD_add_response_header(response, "Content-Type", "text/event-stream");
  MHD_add_response_header(response, "Cache-Control", "no-store");
  // A reverse proxy (nginx) passes each event on at once instead of buffering.
  MHD_add_response_header(response, "X-Accel-Buffering", "no");
  const MHD_Result queued = MHD_queue_response(c, MHD_HTTP_OK, response);
  MHD_destroy_response(response);
  return queued;
}

ssize_t ClassServer::Impl::readStream(void* cls, uint64_t, char* buffer, size_t max) {
  auto* s = static_cast<Stream*>(cls);
  Impl& self = *s->server;
  std::lock_guard lock(s->mutex);
  if (s->out.empty()) {
    if (self.mailbox.closed()) return MHD_CONTENT_READER_END_OF_STREAM;
    if (self.stopping) return MHD_CONTENT_READER_END_OF_STREAM;
    // The participant's state first, then what the followers are told.
    const std::string now = self.mailbox.state(s->token);
    if (s->shown.empty() || now != s->shown) {
      s->out.push_back(std::make_shared<const std::string>(stateEvent(now)));
      s->shown = now;
    }
    std::vector<EventText> events;
    self.mailbox.feed().catchUp(s->cursor, s->token, events);
    s->out.insert(s->out.end(), events.begin(), events.end());
    if (s->out.empty() && Clock::now() - s->lastSent >= self.limits.ping) {
      static const EventText ping = std::make_shared<const std::string>(": ping\n\n");
      s->out.push_back(ping);
    }
    if (s->out.empty()) {
      // Nothing new: the stream waits without a thread until it is woken.
      s->suspended = true;
      MHD_suspend_connection(s->connection);
      return 0;
    }
    s->sent = 0;
  }
  size_t n = 0;
  while (n < max && !s->out.empty()) {
    const std::string& text = *s->out.front();
    const size_t part = std::min(max - n, text.size() - s->sent);
    std::memcpy(buffer + n, text.data() + s->sent, part);
    n += part;
    s->sent += part;
    if (s->sent == text.size()) {
      s->out.pop_front();
      s->sent = 0;
    }
  }
  s->lastSent = Clock::now();
  return static_cast<ssize_t>(n);
}

void ClassServer::Impl::endStream(void* cls) {
  auto* s = static_cast<Stream*>(cls);
  {
    std::lock_guard lock(s->server->mutex);
    s->server->streams.erase(s);
  }
  delete s;
}

void ClassServer::Impl::wakeStreams(bool onlyPingDue, const std::string* token) {
  const auto now = Clock::now();
  std::lock_guard lock(mutex);
  if (stopping) return;  // the library's connections are gone
  for (Stream* s : streams) {
    if (token != nullptr && s->token != *token) continue;
    std::lock_guard one(s->mutex);
    if (!s->suspended || (onlyPingDue && now - s->lastSent < limits.ping)) continue;
    s->suspended = false;
    MHD_resume_connection(s->connection);
  }
}

void ClassServer::Impl::sweep() {
  std::unique_lock wait(sweepMutex);
  while (!sweepWake.wait_for(wait, limits.sweep, [this] { return sweepEnd; })) {
    wait.unlock();
    const auto late = Clock::now() - limits.requestDeadline;
    {
      std::lock_guard lock(mutex);
      for (Tracked* t : connections) {
        if (t->arrived || t->cut || t->since > late || t->fd < 0) continue;
        // A request still arriving past its deadline is told so and cut;
        // an idle kept-alive one is only closed, as browsers expect.
        if (!t->reused)
          (void)!::send(t->fd, kTooSlow.data(), kTooSlow.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(t->fd, SHUT_RDWR);
        t->cut = true;
      }
    }
    mailbox.expireWaiting();
    wakeStreams(true);
    wait.lock();
  }
}

ClassServer::ClassServer(Mailbox& mailbox, AdmissionRules rules, ServerLimits limits,
                         const SkySite* sky)
    : impl_(std::make_unique<Impl>(mailbox, std::move(rules), limits, sky)) {}

ClassServer::~ClassServer() { stop(); }

int ClassServer::port() const { return impl_->port; }

bool ClassServer::start(int port, std::string& why) {
  Impl& s = *impl_;
  // The connections per address are counted here, not by the library, so
  // that the trusted proxy is not held to them.
  s.daemon =
      MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME,
                       static_cast<uint16_t>(port), &Impl::acceptPolicy, &s, &Impl::onRequest, &s,
                       MHD_OPTION_CONNECTION_TIMEOUT, s.limits.idleSeconds,    //
                       MHD_OPTION_CONNECTION_LIMIT, s.limits.connections,      //
                       MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,  //
                       MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, &s,  //
                       MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, &s,    //
                       MHD_OPTION_END);
  if (s.daemon == nullptr) {
    s.port = -1;
    why = "cannot listen on port " + std::to_string(port) + " (is another program using it?)";
    return false;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(s.daemon, MHD_DAEMON_INFO_BIND_PORT);
  s.port = info ? info->port : port;
  s.mailbox.setOnPublish([&s] { s.wakeStreams(false); });
  s.mailbox.feed().setOnEvent([&s](const std::string* token) { s.wakeStreams(false, token); });
  s.sweeper = std::thread([&s] { s.sweep(); });
  return true;
}

void ClassServer::stop() {
  Impl& s = *impl_;
  // Waiting requests are refused and the streams end before the library
  // stops; after that no reply touches a connection.
  s.mailbox.close();
  s.mailbox.setOnPublish({});
  s.mailbox.feed().setOnEvent({});
  s.wakeStreams(false);
  {
    std::lock_guard lock(s.sweepMutex);
    s.sweepEnd = true;
  }
  s.sweepWake.notify_all();
  if (s.sweeper.joinable()) s.sweeper.join();
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  if (s.daemon != nullptr) MHD_stop_daemon(s.daemon);
  s.daemon = nullptr;
}

}  // namespace zerath::classroom
