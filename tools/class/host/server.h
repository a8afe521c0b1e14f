#pragma once
// The participants' web server: cpp-httplib on threads of its own, carrying
// requests to the handlers and the event streams.  It never touches the
// room: everything goes through the mailbox.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "class/room/http_handlers.h"
#include "class/room/mailbox.h"

namespace httplib {
class Server;
}

namespace zerath::classroom {

class ClassServer {
 public:
  explicit ClassServer(Mailbox& mailbox);
  ~ClassServer();
  ClassServer(const ClassServer&) = delete;
  ClassServer& operator=(const ClassServer&) = delete;
  // Listens on every address at `port` (0: a free one); false with the
  // reason when it cannot.  Returns at once; the server runs on its threads.
  bool start(int port, std::string& why);
  int port() const { return port_; }
  // Ends the streams and the server.
  void stop();

 private:
  void routes();
  Mailbox& mailbox_;
  std::unique_ptr<httplib::Server> server_;
  RateLimiter limiter_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int> streams_{0};
};

}  // namespace zerath::classroom
