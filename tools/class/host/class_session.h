#pragma once
// One class session from its command line to its end, on any platform.
#include <functional>

#include "class/host/class_host.h"
#include "class/host/class_options.h"
#include "platform/platform.h"

namespace zerath::classroom {

struct SessionHooks {
  // Once the server listens, before the program starts (tests learn the port).
  std::function<void(int port, ClassHost& host)> ready;
  // Once the results are stored, before the server ends.
  std::function<void()> afterStore;
  // The server's monotonic clock in milliseconds (tests fix it); by
  // default the system's steady clock.
  FollowFeed::Clock serverClock;
};

int runClassSession(Platform& base, const ClassOptions& options, const SessionHooks& hooks = {});

}  // namespace zerath::classroom
