#pragma once
// The test hook's view of the run: the page may hold the program after a
// given tick (window.zerathTest.holdAt), so that a test can read the canvas
// at that moment, as zerath-headless --shot-at-tick takes a picture.
#include "platform/observer.h"
#include "platform/session_store.h"

namespace zerath {

class WebObserver : public Observer {
 public:
  void tickDone(int32_t run, int32_t tick) override;
};

// Every accepted estimate goes to the page's journal of the session at once;
// the page stores the journals of closed sessions when it next loads.
class WebSessionStore : public SessionStore {
 public:
  bool keep(std::string_view block) override;
  // Kept in the page's store beside the results files, and downloaded
  // like them.
  std::string recordFile() override { return "sessions.jsonl"; }
};

}  // namespace zerath
