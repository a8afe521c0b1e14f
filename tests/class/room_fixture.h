#pragma once
// A room on a journal in memory, with tokens counted up instead of random.
#include <cstdio>
#include <string>

#include "class/room/journal.h"
#include "class/room/mailbox.h"
#include "class/room/room.h"

namespace zerath::classroom::test_support {

inline std::string countedToken(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "%032x", n);
  return text;
}

struct RoomFixture {
  MemoryJournal journal;
  int issued = 0;
  Room room{journal, "trainer", [this] { return countedToken(++issued); }};

  // Joins and returns the token ("" when refused).
  std::string join(const std::string& name, int* status = nullptr) {
    std::string token;
    Reply r = applyRequest(room, RequestKind::Join, token, name);
    if (status) *status = r.status;
    return r.status == 200 ? r.token : "";
  }
  Reply answer(const std::string& token, const std::string& text) {
    return applyRequest(room, RequestKind::Answer, token, text);
  }
};

}  // namespace zerath::classroom::test_support
