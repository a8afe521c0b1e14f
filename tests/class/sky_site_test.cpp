// The program's page at /sky/: its files from one folder and nothing
// beside it, the redirect to the following mode, and a missing page.
#include "class/room/sky_site.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "class/room/http_handlers.h"
#include "room_fixture.h"

namespace zerath::classroom {
namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) {
  // Makes the folders on the way, so a nested file such as follow/clock.js needs no step of its
  // own. The temporary stream below closes at the end of its statement, so the text is on disk
  // before a site is loaded.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A page's folder, and beside it a secret that must stay out of reach.
struct SiteFolder {
  fs::path root;
  SiteFolder() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/zerath-sky-XXXXXX";
    root = ::mkdtemp(name);
    write(root / "site/index.html", "<!doctype html>");
    write(root / "site/zerath.js", "export {}");
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end and leave the file empty.
    write(root / "site/zerath.wasm", std::string("\0asm", 4));
    // Not real compressed data: a body that differs from the plain file shows which of the two was
    // served.
    write(root / "site/zerath.wasm.br", "BROTLI");
    write(root / "site/manifest.webmanifest", "{}");
    write(root / "site/follow/clock.js", "export const c = 1;");
    write(root / "site/.hidden", "hidden");
    write(root / "secret.txt", "secret");
    fs::create_symlink(root / "secret.txt", root / "site/link.js");
    // Leads back to the folder that holds the site, so the secret has a path below the site, and
    // following such links would go round without end.
    fs::create_directory_symlink(root, root / "site/up");
  }
  ~SiteFolder() { fs::remove_all(root); }
  std::string site() const { return (root / "site").string(); }
};

// Members are built in the order they are declared, so folder must stay above site, which loads
// from it.
struct Sky : test_support::RoomFixture {
  SiteFolder folder;
  SkySite site = SkySite::load(folder.site());
  DirectGateway gateway{room};
  Admission admission{AdmissionRules{"K7PX2M"}};
  // Calls the handler directly, without a socket. A null sky means the fixture's own site, so a
  // test for a site without a page has to pass one.
  HttpResponse get(const std::string& path, const std::string& code = "",
                   const std::string& encoding = "", const SkySite* sky = nullptr,
                   const std::string& method = "GET") {
    HttpRequest r;
    r.method = method;
    r.path = path;
    r.remote = "10.0.0.2";
    r.host = r.served = "192.168.1.5:8080";
    r.roomQuery = code;
    r.acceptEncoding = encoding;
    return handleRequest(r, gateway, admission, sky ? sky : &site);
  }
};

std::string header(const HttpResponse& r, const std::string& name) {
  // Takes the first header whose name matches exactly, letter case included. An absent header
  // gives an empty string, so comparing with a non-empty value also proves that it was sent.
  for (const auto& [n, v] : r.headers)
    if (n == name) return v;
  return "";
}

std::string bodyOf(const HttpResponse& r) {
  // A response carries its content in one of two members, and lasting is used whenever it is not
  // empty.
  return r.lasting.empty() ? r.body : std::string(r.lasting);
}

TEST(SkySite, ServesThePagesFilesWithTheirTypes) {
  Sky s;
  ASSERT_TRUE(s.site.found());
  struct Case {
    std::string path, type, body;
  } cases[] = {
      {"/sky/", "text/html; charset=utf-8", "<!doctype html>"},
      {"/sky/index.html", "text/html; charset=utf-8", "<!doctype html>"},
      {"/sky/zerath.js", "text/javascript; charset=utf-8", "export {}"},
      {"/sky/zerath.wasm", "application/wasm", std::string("\0asm", 4)},
      {"/sky/manifest.webmanifest", "application/manifest+json", "{}"},
      {"/sky/follow/clock.js", "text/javascript; charset=utf-8", "export const c = 1;"},
  };
  for (const Case& c : cases) {
    const HttpResponse r = s.get(c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(r.contentType, c.type) << c.path;
    EXPECT_EQ(bodyOf(r), c.body) << c.path;
    EXPECT_EQ(header(r, "X-Content-Type-Options"), "nosniff") << c.path;
    EXPECT_EQ(header(r, "Cache-Control"), "no-cache") << c.path;
  }
  // The compressed sibling for a browser that takes it, and only then.
  const HttpResponse br = s.get("/sky/zerath.wasm", "", "gzip, deflate, br");
  EXPECT_EQ(bodyOf(br), "BROTLI");
  EXPECT_EQ(header(br, "Content-Encoding"), "br");
  EXPECT_EQ(header(br, "Vary"), "Accept-Encoding");
  // A quality of zero refuses an encoding in HTTP, so br being named in the header is not enough
  // to get the compressed file.
  EXPECT_EQ(bodyOf(s.get("/sky/zerath.wasm", "", "gzip, br;q=0")), std::string("\0asm", 4));
  EXPECT_EQ(s.get("/sky/", "", "", nullptr, "HEAD").status, 200);
}

TEST(SkySite, NothingOutsideThePagesFolderIsReached) {
  Sky s;
  // The paths cover links to a file and to a folder, parent steps both plain and percent-encoded,
  // a hidden file, folders, a doubled slash, the compressed sibling asked for by name, and a file
  // used as a folder.
  for (const char* path :
       {"/sky/link.js", "/sky/up/secret.txt", "/sky/../secret.txt", "/sky/follow/../../secret.txt",
        "/sky/.hidden", "/sky/follow/", "/sky/follow", "/sky//zerath.js", "/sky/zerath.wasm.br",
        "/sky/nothing.js", "/sky/%2e%2e/secret.txt", "/sky/zerath.js/x"}) {
    const HttpResponse r = s.get(path);
    EXPECT_EQ(r.status, 404) << path;
    // Some of these paths contain the word themselves, so this also requires that the error page
    // does not repeat the path.
    EXPECT_EQ(bodyOf(r).find("secret"), std::string::npos) << path;
  }
  EXPECT_EQ(s.get("/sky/", "", "", nullptr, "POST").status, 405);
}

TEST(SkySite, TheSkyLeadsToThePageInItsFollowingMode) {
  Sky s;
  // A code that does not fit is dropped whole, not trimmed to its valid start. Copied as it came,
  // the line break would begin a new header and the ampersand would add a second follow value. The
  // following mode is kept in each case.
  struct Case {
    std::string room, location;
  } cases[] = {
      {"K7PX2M", "/sky/?room=K7PX2M&follow=1"},
      {"", "/sky/?follow=1"},
      {"K7PX2M\r\nSet-Cookie: x=1", "/sky/?follow=1"},  // a code is letters and digits
      {"a&follow=0", "/sky/?follow=1"},
  };
  for (const Case& c : cases) {
    const HttpResponse r = s.get("/sky", c.room);
    EXPECT_EQ(r.status, 302) << c.room;
    EXPECT_EQ(header(r, "Location"), c.location) << c.room;
  }
}

TEST(SkySite, WithoutAPageTheSkySaysHowToBuildIt) {
  Sky s;
  const SkySite none;
  // This folder exists and holds clock.js, but has no index.html, so it does not count as a page.
  const SkySite notAPage = SkySite::load((s.folder.root / "site/follow").string());
  EXPECT_FALSE(notAPage.found());
  for (const SkySite* sky : {&none, &notAPage}) {
    const HttpResponse r = s.get("/sky/", "", "", sky);
    EXPECT_EQ(r.status, 404);
    EXPECT_NE(r.body.find("./scripts/web.sh --build"), std::string::npos) << r.body;
  }
  // The first folder that holds a page is taken.
  EXPECT_EQ(findSkySite({"", (s.folder.root / "nowhere").string(), s.folder.site()}),
            s.folder.site());
  // With no page in any candidate the answer is an empty string, even though this folder exists.
  EXPECT_EQ(findSkySite({(s.folder.root / "site/follow").string()}), "");
}

}  // namespace
}  // namespace zerath::classroom
