#pragma once
// The participants' web server: libmicrohttpd on one thread of its own,
// driven by epoll, carrying requests to the handlers and the event streams.
// No connection holds a thread: a request the room must take waits
// suspended until the room answers, and an event stream waits suspended
// until the room changes or its ping is due.  It never touches the room:
// everything goes through the mailbox.
#include <chrono>
#include <memory>
#include <string>

#include "class/room/http_handlers.h"
#include "class/room/mailbox.h"

namespace zerath::classroom {

struct ServerLimits {
  // The head and the body of a request must have arrived within this,
  // however slowly they trickle; an idle kept-alive connection is closed
  // after it too.
  std::chrono::milliseconds requestDeadline{5000};
  // How often the deadlines are looked at.
  std::chrono::milliseconds sweep{100};
  // A connection with nothing sent or received for this long is closed.
  unsigned idleSeconds = 30;
  std::chrono::milliseconds ping{15000};
  // Open connections from one address (a family's phones, each with its
  // event stream and the browser's few connections besides) and in all.
  unsigned perAddress = 32;
  // A thousand followers at home each hold a stream, besides the room's phones.
  unsigned connections = 1500;
  int streams = 1200;
  // A reverse proxy carries everyone's connections: it is not held to
  // `perAddress` (IPv4, "" for none).
  std::string trustedProxy;
};

class ClassServer {
 public:
  // sky: the program's page for /sky/ (it outlives the server), or null.
  ClassServer(Mailbox& mailbox, AdmissionRules rules, ServerLimits limits = {},
              const SkySite* sky = nullptr);
  ~ClassServer();
  ClassServer(const ClassServer&) = delete;
  ClassServer& operator=(const ClassServer&) = delete;
  // Listens on every IPv4 address at `port` (0: a free one); false with
  // the reason when it cannot.  Returns at once; the server runs on its
  // own thread.
  bool start(int port, std::string& why);
  int port() const;
  // Ends the streams and the server.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace zerath::classroom
