// The participants' request handlers on arbitrary requests: nothing may
// crash, every answer is one the interface knows (302: the sky's address
// with the page's mode), and no response shows the true rate of the open
// test or lets one device act for another.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "class/room/http_handlers.h"
#include "class/room/journal.h"
#include "class/room/mailbox.h"
#include "class/room/room.h"

using namespace zerath::classroom;

namespace {

// Splits the input at NUL bytes into the fields of a request, in turn.
std::string_view next(std::string_view& data) {
  const size_t end = data.find('\0');
  std::string_view field = data.substr(0, end);
  data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
  return field;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  MemoryJournal journal;
  int issued = 0;
  Room room(journal, "trainer", [&] {
    char t[40];
    std::snprintf(t, sizeof t, "%032x", ++issued);
    return std::string(t);
  });
  DirectGateway gateway(room);
  int64_t now = 0;
  Admission admission(AdmissionRules{"K7PX2M"}, [&] { return now; });
  // Two known participants; the fuzzer may use their tokens.
  std::string first, second;
  room.join(first, "First");
  room.join(second, "Second");
  room.openTest(1, 1, 123.456789);
  room.answer(second, "42");

  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  // A name may carry any text: what a request brought in may come back.
  const bool echoes = data.find("456789") != std::string_view::npos ||
                      data.find("second") != std::string_view::npos ||
                      data.find('%') != std::string_view::npos ||
                      data.find('+') != std::string_view::npos;
  for (int i = 0; i < 8 && !data.empty(); ++i) {
    HttpRequest r;
    r.method = std::string(next(data));
    r.path = std::string(next(data));
    std::string_view cookie = next(data);
    // A cookie field of one character stands for one of the known tokens.
    if (cookie == "1")
      r.cookie = "zerath_class=" + first;
    else if (cookie == "2")
      r.cookie = "zerath_class=" + second;
    else
      r.cookie = std::string(cookie);
    r.contentType = std::string(next(data));
    r.body = std::string(next(data));
    r.remote = "10.0.0.1";
    r.host = r.served = "10.0.0.9:8080";
    now += 100000;
    HttpResponse res = handleRequest(r, gateway, admission);
    const int s = res.status;
    check(s == 200 || s == 302 || s == 400 || s == 401 || s == 403 || s == 404 || s == 405 ||
              s == 409 || s == 413 || s == 429 || s == 503,
          "status");
    // What the room says (the page's own files are fixed text).
    if (res.contentType == "application/json" && !echoes) {
      check(res.body.find("123.456789") == std::string::npos, "the truth shown");
      check(res.body.find("per second") == std::string::npos, "a closed line while open");
    }
    check(room.phase() == Phase::Answer, "a request changed the test");
  }
  // Nobody but the second answered for the second.
  const auto& answers = room.record().people[2].answers;
  check(answers.size() == 1, "second's answers");
  return 0;
}
