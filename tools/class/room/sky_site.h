#pragma once
// The program's own page (its WebAssembly build), served at /sky/ so that a
// participant at home draws the trainer's sky in the browser.  Its files
// are read once, when the server starts, from one folder: only regular
// files inside it (no symbolic link is followed), under names of letters,
// digits, '.', '-' and '_', so that no request reaches anything else.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerath::classroom {

struct SkyFile {
  std::string contentType;
  std::string body;
  // The same compressed, when the folder holds NAME.br or NAME.gz.
  std::optional<std::string> brotli, gzip;
};

class SkySite {
 public:
  SkySite() = default;  // no site
  // Reads the folder; a folder without index.html is no site.
  static SkySite load(const std::string& folder);
  bool found() const { return !files_.empty(); }
  const std::string& folder() const { return folder_; }
  // The file at this path below /sky/ ("" is index.html); null when none.
  const SkyFile* file(std::string_view path) const;

 private:
  std::string folder_;
  std::map<std::string, SkyFile, std::less<>> files_;
};

// The type a browser must be told for the file's name (a module script or
// a WebAssembly program is refused under another one).
std::string skyContentType(std::string_view name);
// Whether a path below /sky/ could name a file of the site: segments of
// safe characters, none empty or starting with '.'.
bool isSkyPath(std::string_view path);
// The first of the folders that holds a site: the one given (--site), the
// installed one, the build tree's.
std::string findSkySite(const std::vector<std::string>& folders);
// Which of the page's encodings the request's Accept-Encoding takes.
bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding);

}  // namespace zerath::classroom
