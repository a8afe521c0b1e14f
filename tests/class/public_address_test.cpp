// The class behind a reverse proxy: the public address as given, checked
// and accepted, and the proxy's word on the client's address.
#include "class/room/public_address.h"

#include <gtest/gtest.h>

#include "class/host/class_options.h"
#include "class/room/http_handlers.h"
#include "room_fixture.h"

namespace zerath::classroom {
namespace {

TEST(PublicAddress, OnlyASchemeAHostAndAPortAreTaken) {
  struct Good {
    const char* text;
    const char* origin;
  } good[] = {
      {"https://meteors.example.org", "https://meteors.example.org"},
      {"https://Meteors.Example.org/", "https://meteors.example.org"},
      {"HTTPS://club-7.example:8443", "https://club-7.example:8443"},
      {"https://meteors.example:443", "https://meteors.example"},
      {"http://192.168.1.5:8080/", "http://192.168.1.5:8080"},
      {"http://localhost", "http://localhost"},
  };
  for (const Good& g : good) {
    std::string why;
    const auto a = parsePublicUrl(g.text, why);
    ASSERT_TRUE(a.has_value()) << g.text << ": " << why;
    EXPECT_EQ(a->origin(), g.origin);
  }
  // Each entry breaks the form in its own way: no scheme or a foreign one, a path, query, fragment
  // or user name, a port outside 1 to 65535, an empty label. The host 1.2.3 is refused although
  // its characters are fine, and the last entry shows that one closing slash is the limit.
  for (const char* bad :
       {"meteors.example", "ftp://meteors.example", "https://", "https://meteors.example/sky",
        "https://meteors.example/?room=X", "https://meteors.example#x",
        "https://ann@meteors.example", "https://meteors.example:0", "https://meteors.example:65536",
        "https://meteors.example:", "https://meteors.example:80a", "https://-bad.example",
        "https://bad..example", "https://[::1]", "https://me teors.example", "https://1.2.3",
        "https://meteors.example//"}) {
    std::string why;
    EXPECT_FALSE(parsePublicUrl(bad, why).has_value()) << bad;
    // The reason starts out empty in each round, so a refusal that leaves it unset fails here.
    EXPECT_NE(why.find("--public-url wants https://NAME"), std::string::npos) << bad;
  }
}

TEST(PublicAddress, TheCommandLineTakesTheProxysOptions) {
  ClassOptions o;
  std::string why;
  ASSERT_TRUE(parseClassOptions({"--public-url", "https://sky.example", "--trusted-proxy",
                                 "127.0.0.1", "--site", "/srv/site", "-st", "40"},
                                o, why))
      << why;
  EXPECT_EQ(o.publicAddress->origin(), "https://sky.example");
  EXPECT_EQ(o.trustedProxy, "127.0.0.1");
  EXPECT_EQ(o.site, "/srv/site");
  // Words that are not the class's own options are kept in their order, so -st still stands before
  // its 40.
  EXPECT_EQ(o.programWords, (std::vector<std::string>{"-st", "40"}));
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"--public-url", "sky.example"},
                                             {"--trusted-proxy", "proxy.example"},
                                             {"--trusted-proxy", "::1"},
                                             {"--site", ""},
                                             {"--public-url"}}) {
    // A new object for each row, so that nothing taken from an earlier command line is left in it.
    ClassOptions refused;
    EXPECT_FALSE(parseClassOptions(words, refused, why)) << words[0];
    EXPECT_FALSE(why.empty());
  }
}

TEST(PublicAddress, XForwardedForIsTheClientOnlyFromTheTrustedProxy) {
  struct Case {
    const char *peer, *forwarded, *proxy, *client;
  } cases[] = {
      {"127.0.0.1", "203.0.113.7", "127.0.0.1", "203.0.113.7"},
      {"127.0.0.1", "10.9.9.9, 203.0.113.7", "127.0.0.1", "203.0.113.7"},  // the proxy's own entry
      {"127.0.0.1", "198.51.100.1 ,  2001:db8::5 ", "127.0.0.1", "2001:db8::5"},
      {"127.0.0.1", "", "127.0.0.1", "127.0.0.1"},
      {"127.0.0.1", "203.0.113.7, nonsense", "127.0.0.1", "127.0.0.1"},
      {"127.0.0.1", "203.0.113.7,", "127.0.0.1", "127.0.0.1"},
      {"10.0.0.8", "203.0.113.7", "127.0.0.1", "10.0.0.8"},  // not from the proxy
      {"10.0.0.8", "203.0.113.7", "", "10.0.0.8"},           // no proxy trusted
  };
  for (const Case& c : cases)
    EXPECT_EQ(clientAddress(c.peer, c.forwarded, c.proxy), c.client)
        << c.peer << " / " << c.forwarded << " / " << c.proxy;
}

TEST(PublicAddress, ThePublicNameIsAcceptedAsHostAndOrigin) {
  test_support::RoomFixture f;
  DirectGateway gateway(f.room);
  AdmissionRules rules{"K7PX2M"};
  std::string why;
  rules.publicAddress = parsePublicUrl("https://sky.example", why);
  Admission admission(rules);
  // 421 refuses the host and 403 the origin. The origin has to fit the host the request used: the
  // public origin on the room's own address gets 403, though each is accepted in its own pairing.
  struct Case {
    std::string host, origin;
    int status;
  } cases[] = {
      {"sky.example", "https://sky.example", 200},
      {"SKY.example:443", "https://sky.example", 200},
      {"sky.example", "", 200},
      {"sky.example", "http://sky.example", 403},
      {"sky.example", "https://sky.example:8443", 403},
      {"sky.example:8443", "https://sky.example:8443", 421},
      {"other.example", "https://other.example", 421},
      {"192.168.1.5:8080", "http://192.168.1.5:8080", 200},  // the room's own address still
      {"192.168.1.5:8080", "https://sky.example", 403},
  };
  int n = 0;
  for (const Case& c : cases) {
    HttpRequest r;
    r.method = "POST";
    r.path = "/api/join";
    r.contentType = "application/x-www-form-urlencoded";
    // A new name and a new remote address for each request, so that neither a taken name nor a
    // limit on one address can decide the status.
    r.body = "name=P" + std::to_string(++n) + "&room=K7PX2M";
    r.remote = "10.0.0." + std::to_string(n);
    r.served = "192.168.1.5:8080";
    r.host = c.host;
    r.origin = c.origin;
    EXPECT_EQ(handleRequest(r, gateway, admission).status, c.status) << c.host << " " << c.origin;
  }
}

}  // namespace
}  // namespace zerath::classroom
