/*
 * Sends hand-built HttpRequest values to handleRequest in memory, with no socket, and checks the
 * status, headers and body that come back. A Site holds what must outlast a single request: the
 * room, the gateway to it, the Admission that counts requests, and a clock that stands still until
 * a test moves it. Most tests first join over the same handler, take the token out of the
 * Set-Cookie header and send it back as a cookie, then compare the reply with the room's or the
 * journal's state. Since the limits build up in one Site, the number of requests a test sends
 * matters.
 */
#include "class/room/http_handlers.h"

#include <gtest/gtest.h>

#include "room_fixture.h"

namespace zerath::classroom {
namespace {

// Host, served address and Origin are all built from this one value, so a plain request passes the
// host and origin checks. The port belongs to it: 8081 counts as another site.
constexpr const char* kServed = "192.168.1.5:8080";

// The order of the members matters: the gateway is built on the fixture's room, and the lambda in
// admission reads now through this, so a Site must stay where it was built.
struct Site : test_support::RoomFixture {
  DirectGateway gateway{room};
  // Microseconds: adding 2'000'000 is two seconds. No time passes by itself, so the limits refill
  // exactly when a test says so.
  int64_t now = 0;
  Admission admission{AdmissionRules{"K7PX2M"}, [this] { return now; }};

  // A request as the page sends it from its own origin.
  HttpRequest request(const std::string& method, const std::string& path,
                      const std::string& token = "", const std::string& body = "",
                      const std::string& remote = "10.0.0.2") {
    HttpRequest r;
    r.method = method;
    r.path = path;
    // Another cookie comes first, so the token must be found among several. An empty token sends
    // no cookie at all, as a new device would.
    if (!token.empty()) r.cookie = "theme=dark; zerath_class=" + token;
    r.contentType = "application/x-www-form-urlencoded";
    r.body = body;
    r.remote = remote;
    // Equal by default. The tests of a wrong Host change one of the two after the request is
    // built.
    r.host = r.served = kServed;
    // A GET goes without an Origin, so the reading tests also show that none is needed there.
    if (method != "GET") r.origin = std::string("http://") + kServed;
    return r;
  }
  // Requests share the Site's admission, so this one counts against the limits of the next. Unless
  // a test names another remote, participants share one address.
  HttpResponse send(const std::string& method, const std::string& path,
                    const std::string& token = "", const std::string& body = "",
                    const std::string& remote = "10.0.0.2") {
    return handleRequest(request(method, path, token, body, remote), gateway, admission);
  }
  // The name must match in its exact case, and the first match wins. A missing header and an empty
  // one both give "".
  std::string header(const HttpResponse& r, const std::string& name) {
    for (const auto& [n, v] : r.headers)
      if (n == name) return v;
    return "";
  }
  // The name goes into the form unescaped, so one with &, + or % would be read as something else.
  // A refused join gives "", which a later request sends as no cookie.
  std::string joinByHttp(const std::string& name) {
    HttpResponse r = send("POST", "/api/join", "", "name=" + name + "&room=K7PX2M");
    const std::string cookie = header(r, "Set-Cookie");
    // Set-Cookie carries attributes after the first semicolon. Cutting there leaves name=value,
    // the form a browser sends back and cookieToken reads.
    return r.status == 200 ? cookieToken(cookie.substr(0, cookie.find(';'))) : "";
  }
};

// A token of 31 characters, one made of the letter G, and a cookie whose name merely ends in
// zerath_class all read as no token. Blanks around the pair are allowed.
TEST(ClassHttp, CookiesAndFormsAreReadStrictly) {
  const std::string t(32, 'a');
  EXPECT_EQ(cookieToken("zerath_class=" + t), t);
  EXPECT_EQ(cookieToken("a=b;  zerath_class=" + t + " ; c=d"), t);
  EXPECT_EQ(cookieToken("zerath_class=" + t.substr(1)), "");
  EXPECT_EQ(cookieToken("zerath_class=" + std::string(32, 'G')), "");
  EXPECT_EQ(cookieToken("xzerath_class=" + t), "");
  std::string v;
  // The plus sign becomes a blank and %21 an exclamation mark, so both decodings show in one
  // value.
  EXPECT_TRUE(formValue("name=Ann+Lee%21", "name", v));
  EXPECT_EQ(v, "Ann Lee!");
  EXPECT_TRUE(formValue("x=1&estimate=12%2C5", "estimate", v));
  EXPECT_EQ(v, "12,5");
  // A field sent twice is refused instead of picking the first or the last, so two readers of a
  // form cannot disagree on its value. A cut escape and a field without = fail too.
  EXPECT_FALSE(formValue("name=a&name=b", "name", v));
  EXPECT_FALSE(formValue("name=%4", "name", v));
  EXPECT_FALSE(formValue("name", "name", v));
  EXPECT_FALSE(formValue("other=1", "name", v));
}

TEST(ClassHttp, JoinSetsAStrictCookieAndKnowsTheDeviceAgain) {
  Site s;
  HttpResponse r = s.send("POST", "/api/join", "", "room=K7PX2M&name=Ann");
  ASSERT_EQ(r.status, 200) << r.body;
  const std::string cookie = s.header(r, "Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
  EXPECT_NE(cookie.find("Max-Age=86400"), std::string::npos);
  EXPECT_EQ(s.header(r, "Cache-Control"), "no-store");
  const std::string token = cookieToken(cookie.substr(0, cookie.find(';')));
  // A reload: the state of the same participant, and a join gives them back.
  EXPECT_NE(s.send("GET", "/api/state", token).body.find("\"name\":\"Ann\""), std::string::npos);
  // This join carries no room code and another name, yet succeeds: the token alone decides, and
  // the count stays at one. Without the token, ANN meets the seated Ann and gets 409.
  EXPECT_EQ(s.send("POST", "/api/join", token, "name=Other").status, 200);
  EXPECT_EQ(s.room.joined(), 1);
  EXPECT_EQ(s.send("POST", "/api/join", "", "name=ANN&room=K7PX2M").status, 409);
  EXPECT_NE(s.send("GET", "/api/state").body.find("\"joined\":false"), std::string::npos);
}

TEST(ClassHttp, OneParticipantCannotActForAnotherNorReadTheTruth) {
  Site s;
  const std::string ann = s.joinByHttp("Ann"), bob = s.joinByHttp("Bob");
  // The truth has an unusual value so that a search of the replies can find it. Looking for 17.2
  // below catches both 17.25 and the value cut to one decimal.
  s.room.openTest(1, 1, 17.25);
  EXPECT_EQ(s.send("POST", "/api/answer", ann, "estimate=12").status, 200);
  EXPECT_EQ(s.send("POST", "/api/answer", bob, "estimate=30").status, 200);
  // Participants are numbered from 1, so this is Ann. Her 12 still stands after Bob's 30.
  EXPECT_EQ(s.room.record().people[1].answers.at(1), 12);
  // Nothing a request can carry reaches the truth or the other's answer.
  for (const char* path : {"/api/state", "/api/results", "/api/events", "/journal.txt",
                           "/../journal.txt", "/api/state/../../journal.txt"}) {
    HttpResponse r = s.send("GET", path, bob);
    EXPECT_EQ(r.body.find("17.2"), std::string::npos) << path;
    EXPECT_EQ(r.body.find("\"12\""), std::string::npos) << path;
  }
  // An unknown or forged token is nobody.
  EXPECT_EQ(s.send("POST", "/api/answer", std::string(32, 'f'), "estimate=1").status, 401);
  // No request ends, closes or starts anything.
  for (const char* path : {"/api/close", "/api/end", "/api/start", "/api/quit"})
    EXPECT_EQ(s.send("POST", path, ann, "x=1").status, 404) << path;
  // The 404s above could hide a side effect, so the phase is checked as well: the test still takes
  // answers.
  EXPECT_EQ(s.room.phase(), Phase::Answer);
}

// Each case carries Ann's valid token while a test is open, so the refusal comes from the request
// itself. A known path with the wrong method gives 405, an unknown path 404, and an oversized body
// 413 instead of the 400 for a bad value.
TEST(ClassHttp, BadRequestsAreRefusedWithASentence) {
  Site s;
  const std::string ann = s.joinByHttp("Ann");
  s.room.openTest(1, 1, 5);
  struct Case {
    std::string method, path, body;
    int status;
  } cases[] = {
      {"POST", "/api/answer", "estimate=1000", 400},
      {"POST", "/api/answer", "estimate=", 400},
      {"POST", "/api/answer", "guess=3", 400},
      {"POST", "/api/answer", "estimate=" + std::string(2000, '1'), 413},
      {"GET", "/api/answer", "", 405},
      {"DELETE", "/api/state", "", 405},
      {"GET", "/api/nothing", "", 404},
      {"GET", "/etc/passwd", "", 404},
  };
  for (const Case& c : cases) {
    HttpResponse r = s.send(c.method, c.path, ann, c.body);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.body.substr(0, 20);
    // rfind with position 0 matches at the start alone, so this asks that the body begins with the
    // error field.
    EXPECT_EQ(r.body.rfind("{\"error\":\"", 0), 0u) << r.body;
  }
  // The estimate is a good one and the content type is the sole difference, so the 400 can come
  // from nothing else.
  HttpRequest plain = s.request("POST", "/api/answer", ann, "estimate=3");
  plain.contentType = "text/plain";
  EXPECT_EQ(handleRequest(plain, s.gateway, s.admission).status, 400);
}

TEST(ClassHttp, TheResultsBlockIsTheParticipantsOwnAfterTheEnd) {
  Site s;
  const std::string ann = s.joinByHttp("A\"n/n"), bob = s.joinByHttp("Bob");
  EXPECT_EQ(s.send("GET", "/api/results", ann).status, 404);
  // Blocks are keyed by token. Bob gets none here, so his request stays a 404 even after the end,
  // as Ann's was before it.
  s.room.end({{ann, "ANN'S BLOCK"}});
  HttpResponse r = s.send("GET", "/api/results", ann);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "ANN'S BLOCK");
  EXPECT_EQ(r.contentType, "text/plain; charset=utf-8");
  // The quote and the slash in A"n/n each become an underscore, giving A_n_n.txt. The result is
  // plain ASCII, so both forms of the file name agree.
  EXPECT_EQ(s.header(r, "Content-Disposition"),
            "attachment; filename=\"A_n_n.txt\"; filename*=UTF-8''A_n_n.txt");
  EXPECT_EQ(s.send("GET", "/api/results", bob).status, 404);
  EXPECT_NE(s.send("GET", "/api/state", ann).body.find("\"results\":true"), std::string::npos);
}

TEST(ClassHttp, AFloodIsLimitedPerParticipantAndNotForOthers) {
  Site s;
  const std::string ann = s.joinByHttp("Ann"), bob = s.joinByHttp("Bob");
  int refused = 0;
  // With the clock still, nothing refills during the loop. At least 60 refusals means at most 40
  // of the 100 requests passed.
  for (int i = 0; i < 100; ++i) refused += s.send("GET", "/api/state", ann).status == 429;
  EXPECT_GE(refused, 60);
  // Bob sends from the same address as Ann, so a limit counted by address would refuse him here.
  EXPECT_EQ(s.send("GET", "/api/state", bob).status, 200);
  // From another address too, Ann's token stays limited: the bucket is hers.
  EXPECT_EQ(s.send("GET", "/api/state", ann, "", "10.0.0.9").status, 429);
  s.now += 2'000'000;  // two seconds refill ten requests
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.send("GET", "/api/state", ann).status, 200);
  // Ten requests in two seconds is a refill of five a second. The eleventh fails, which also shows
  // that the bucket was empty before the clock moved.
  EXPECT_EQ(s.send("GET", "/api/state", ann).status, 429);
}

TEST(ClassHttp, ThePageIsServedAndNothingElseFromDisk) {
  Site s;
  HttpResponse page = s.send("GET", "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("id=\"state\""), std::string::npos);
  EXPECT_EQ(s.header(page, "X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(s.header(page, "Content-Security-Policy"),
            "default-src 'self'; frame-ancestors 'none'");
  // The page answers to "/" and not to a file name, so a path in a request is not looked up as a
  // file.
  EXPECT_EQ(s.send("GET", "/index.html").status, 404);
  EXPECT_EQ(s.send("GET", "/site/index.html").status, 404);
}

TEST(ClassHttp, OnlyTheRoomsCodeJoins) {
  Site s;
  // In turn: no code, an empty one, one wrong letter, one letter too many, and the right code sent
  // twice. The last gets the same 403, since a doubled field has no value. With the good join
  // below that makes six tries, under the ten an address has before 429.
  for (const char* body : {"name=Ann", "name=Ann&room=", "name=Ann&room=K7PX2N",
                           "name=Ann&room=K7PX2MM", "name=Ann&room=K7PX2M&room=K7PX2M"}) {
    HttpResponse r = s.send("POST", "/api/join", "", body);
    EXPECT_EQ(r.status, 403) << body;
    EXPECT_EQ(
        r.body,
        "{\"error\":\"Scan the QR code on the screen to join: it carries the room's code.\"}");
  }
  // Typed by hand, in either case.
  EXPECT_EQ(s.send("POST", "/api/join", "", "name=Ann&room=k7px2m").status, 200);
  EXPECT_EQ(s.room.joined(), 1);
  // The room code is made of letters nobody mistakes, and differs with the source.
  const std::string code = makeRoomCode(0x0123456789abcdefULL);
  EXPECT_EQ(code.size(), 6u);
  // Zero, one, I, L and O are left out because they are easily confused when a code is read off a
  // screen.
  EXPECT_EQ(code.find_first_of("01ILO"), std::string::npos) << code;
  EXPECT_NE(makeRoomCode(1), makeRoomCode(2));
}

TEST(ClassHttp, OneAddressTakesAFewSeatsAndAJoinLoopIsSlowedDown) {
  Site s;
  const std::string loop = "10.0.0.66";
  std::vector<int> statuses;
  // The clock stands still, so the fourteen tries share one allowance of ten: four are seated, six
  // find the address full, and the last four are turned away before that with 429.
  for (int i = 0; i < 14; ++i)
    statuses.push_back(
        s.send("POST", "/api/join", "", "room=K7PX2M&name=p" + std::to_string(i), loop).status);
  // Four seats, then the address is full, then its attempts are limited.
  EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 403, 403, 403, 403, 403, 403, 429, 429,
                                        429, 429}));
  EXPECT_EQ(s.room.joined(), 4);
  EXPECT_NE(s.send("POST", "/api/join", "", "room=K7PX2M&name=x", loop).body.find("wait a minute"),
            std::string::npos);
  // Another address joins; a name refused gives its seat back.
  const std::string family = "10.0.0.7";
  // p0 is taken by the loop's first join, so this is refused by name. The four joins that follow
  // fill the address's four seats, which would fail on the last if the refusal had kept one.
  EXPECT_EQ(s.send("POST", "/api/join", "", "room=K7PX2M&name=p0", family).status, 409);
  for (const char* name : {"a", "b", "c", "d"})
    EXPECT_EQ(
        s.send("POST", "/api/join", "", std::string("room=K7PX2M&name=") + name, family).status,
        200)
        << name;
  // A device that joined comes back whatever the limits.
  const std::string first = s.room.tokenOf(1);
  EXPECT_EQ(s.send("POST", "/api/join", first, "name=p0", loop).status, 200);
  // The 403 instead of 429 tells the two limits apart: tries come back with time, seats do not.
  s.now += 60'000'000;  // a minute later the loop may try again, and is still full
  EXPECT_EQ(s.send("POST", "/api/join", "", "room=K7PX2M&name=late", loop).status, 403);
}

// Two checks are told apart by status. A Host that differs from the served address gives 421, even
// when the Origin agrees with that Host, as after a DNS name is pointed at this machine. With a
// good Host, an Origin that differs in scheme or port gives 403, and so does a cross-site mark
// without an Origin. The name localhost, in either case, passes if the server was reached on
// 127.0.0.1.
TEST(ClassHttp, ChangesFromAnotherOriginAndOtherHostsAreRefused) {
  Site s;
  const std::string ann = s.joinByHttp("Ann");
  s.room.openTest(1, 1, 5);
  struct Case {
    std::string host, served, origin, fetchSite;
    int status;
  } cases[] = {
      {kServed, kServed, "http://192.168.1.5:8080", "same-origin", 200},
      {kServed, kServed, "", "", 200},  // not from a browser's page
      {kServed, kServed, "http://192.168.1.5:8081", "same-site", 403},
      {kServed, kServed, "http://192.168.1.5:8081", "", 403},  // another port
      {kServed, kServed, "http://192.168.1.5", "", 403},
      {kServed, kServed, "https://192.168.1.5:8080", "", 403},
      {kServed, kServed, "null", "", 403},
      {kServed, kServed, "", "cross-site", 403},
      {"meteors.example:8080", kServed, "http://meteors.example:8080", "same-origin", 421},
      {"192.168.1.5:8081", kServed, "http://192.168.1.5:8081", "same-origin", 421},
      {"", kServed, "", "", 421},
      {"localhost:8080", kServed, "", "", 421},
      {"localhost:8080", "127.0.0.1:8080", "http://localhost:8080", "same-origin", 200},
      {"LOCALHOST:8080", "127.0.0.1:8080", "http://localhost:8080", "", 200},
  };
  for (const Case& c : cases) {
    HttpRequest r = s.request("POST", "/api/answer", ann, "estimate=42");
    r.host = c.host;
    r.served = c.served;
    r.origin = c.origin;
    r.fetchSite = c.fetchSite;
    // A refusal must leave no trace: the journal's length is taken before the request and must be
    // the same after it.
    const size_t before = s.journal.text.size();
    HttpResponse response = handleRequest(r, s.gateway, s.admission);
    EXPECT_EQ(response.status, c.status) << c.host << " " << c.origin << " " << c.fetchSite;
    if (c.status != 200) {
      EXPECT_EQ(s.journal.text.size(), before) << c.origin;
    }
  }
  // A wrong Host is refused for reading too.
  HttpRequest read = s.request("GET", "/api/state", ann);
  read.host = "meteors.example:8080";
  EXPECT_EQ(handleRequest(read, s.gateway, s.admission).status, 421);
}

}  // namespace
}  // namespace zerath::classroom

namespace zerath::classroom {
namespace {

TEST(ClassHttp, APingIsAnsweredWithAPongOnlyForAParticipant) {
  Site s;
  double clock = 250;
  FollowFeed feed([&clock] { return clock; });
  // The Site's own gateway has no feed, so this one is built over the same room. Ann's token from
  // the other gateway is therefore valid here too.
  DirectGateway gateway(s.room, &feed);
  const std::string ann = s.joinByHttp("Ann");
  FollowFeed::Cursor stream;
  std::vector<EventText> out;
  // Takes whatever the stream starts with, so that the later call returns just what the pings
  // added.
  feed.catchUp(stream, ann, out);
  auto ping = [&](const std::string& method, const std::string& token, const std::string& body) {
    return handleRequest(s.request(method, "/api/ping", token, body), gateway, s.admission);
  };
  // The value must be a plain number sent once: trailing text, an empty value and a doubled field
  // give 400. With the foreign ping below, the seven requests stay under the limit of ten pings,
  // so no 429 gets in the way.
  struct Case {
    std::string method, token, body;
    int status;
  } cases[] = {
      {"POST", ann, "t=1500.25", 200},    {"POST", "", "t=1", 401},
      {"POST", ann, "t=1;alert(1)", 400}, {"POST", ann, "t=", 400},
      {"POST", ann, "t=1&t=2", 400},      {"GET", ann, "", 405},
  };
  for (const Case& c : cases) {
    const HttpResponse r = ping(c.method, c.token, c.body);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.body;
    if (c.status == 200) {
      EXPECT_EQ(r.body, "{\"ok\":true}");
    }
  }
  out.clear();
  feed.catchUp(stream, ann, out);
  ASSERT_EQ(out.size(), 1u);  // only the good ping's
  // t comes back as the page sent it, and at is the feed's clock, 250, written with three
  // decimals.
  EXPECT_EQ(*out[0], "event: pong\ndata: {\"t\":1500.25,\"at\":250.000}\n\n");
  // Another page's ping is refused as every change from it is.
  HttpRequest foreign = s.request("POST", "/api/ping", ann, "t=1");
  foreign.origin = "http://evil.example";
  EXPECT_EQ(handleRequest(foreign, gateway, s.admission).status, 403);
}

// Ten of twenty pings pass while the clock stands still. The state request then succeeds, so pings
// do not draw on the allowance of other requests.
TEST(ClassHttp, PingsHaveTheirOwnLimit) {
  Site s;
  const std::string ann = s.joinByHttp("Ann");
  int refused = 0;
  for (int i = 0; i < 20; ++i) refused += s.send("POST", "/api/ping", ann, "t=1").status == 429;
  EXPECT_EQ(refused, 10);
  // The other requests are not held back by them, and a second later pings go again.
  EXPECT_EQ(s.send("GET", "/api/state", ann).status, 200);
  s.now += 1'000'000;
  EXPECT_EQ(s.send("POST", "/api/ping", ann, "t=1").status, 200);
}

}  // namespace
}  // namespace zerath::classroom
