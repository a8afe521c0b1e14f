/*
 * Loads a folder of web files into memory and answers lookups from that copy alone. Loading first
 * lists the acceptable paths, then reads each plain file and attaches its compressed siblings;
 * without a readable index.html the site stays empty. One name rule filters both the files on disk
 * and the segments of a requested path, so the two sides agree on what can be named. The other
 * functions choose the folder, the content type and whether a client takes a coding.
 */
#include "class/room/sky_site.h"

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace zerath::classroom {

namespace {

// Far more than the page has: a folder that is not the page is not read whole.
constexpr int kDepth = 3;
constexpr size_t kMaxFiles = 200;

bool safeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

bool safeName(std::string_view name) {
  // Refusing a leading '.' also drops the "." and ".." entries of readdir; with them the walk in
  // listFiles would re-enter its own folder and climb out of it.
  if (name.empty() || name.front() == '.' || name.size() > 100) return false;
  for (char c : name)
    if (!safeChar(c)) return false;
  return true;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::optional<std::string> readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Regular files and folders below `folder` by their paths relative to it;
// symbolic links and odd names are left out.
void listFiles(const std::string& folder, const std::string& prefix, int depth,
               std::map<std::string, std::string>& out) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!safeName(name) || out.size() >= kMaxFiles) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    // lstat reports on a link itself, so a symbolic link is neither a regular file nor a folder in
    // the tests below and is passed over.
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode)) out[prefix + name] = path;
    if (S_ISDIR(st.st_mode) && depth > 1) listFiles(path, prefix + name + "/", depth - 1, out);
  }
  ::closedir(dir);
}

}  // namespace

std::string skyContentType(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".woff2", "font/woff2"},
  };
  for (const auto& [end, type] : types)
    if (endsWith(name, end)) return std::string(type);
  return "application/octet-stream";
}

bool isSkyPath(std::string_view path) {
  while (true) {
    const size_t slash = path.find('/');
    // For "js/app.js" this sees "js" and then "app.js"; an empty path, a doubled slash or a
    // trailing one yields an empty segment and fails.
    if (!safeName(path.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    path.remove_prefix(slash + 1);
  }
}

SkySite SkySite::load(const std::string& folder) {
  SkySite site;
  std::map<std::string, std::string> paths;
  listFiles(folder, "", kDepth, paths);
  if (paths.count("index.html") == 0) return site;
  for (const auto& [name, path] : paths) {
    // Compressed variants are no entries of their own: they are attached to the plain file of the
    // same name, and one without a plain file is not kept.
    if (endsWith(name, ".br") || endsWith(name, ".gz")) continue;
    std::optional<std::string> body = readWhole(path);
    if (!body) continue;
    SkyFile file{skyContentType(name), std::move(*body), std::nullopt, std::nullopt};
    if (auto it = paths.find(name + ".br"); it != paths.end()) file.brotli = readWhole(it->second);
    if (auto it = paths.find(name + ".gz"); it != paths.end()) file.gzip = readWhole(it->second);
    site.files_.emplace(name, std::move(file));
  }
  // The index was listed but could not be read: emptying the site makes found() report none.
  if (site.files_.count("index.html") == 0) site.files_.clear();
  site.folder_ = folder;
  return site;
}

const SkyFile* SkySite::file(std::string_view path) const {
  if (path.empty()) path = "index.html";
  const auto it = files_.find(path);
  // The pointer leads into the map, so it must not outlive this SkySite.
  return it == files_.end() ? nullptr : &it->second;
}

std::string findSkySite(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    struct stat st {};
    // An empty folder name is skipped, as it would otherwise test /index.html at the root of the
    // file system.
    if (!folder.empty() && ::stat((folder + "/index.html").c_str(), &st) == 0 &&
        S_ISREG(st.st_mode))
      return folder;
  }
  return "";
}

bool acceptsEncoding(std::string_view header, std::string_view coding) {
  while (!header.empty()) {
    const size_t comma = header.find(',');
    std::string_view part = header.substr(0, comma);
    const size_t semi = part.find(';');
    std::string_view name = part.substr(0, semi);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string_view params = semi == std::string_view::npos ? "" : part.substr(semi + 1);
    while (!params.empty() && params.front() == ' ') params.remove_prefix(1);
    // q=0 (with any zeros after the point) refuses the coding.
    const bool refused = params.rfind("q=0", 0) == 0 &&
                         params.substr(3).find_first_not_of(".0 ") == std::string_view::npos;
    // The first element naming the coding decides: in "gzip;q=0, br", gzip is refused and br,
    // having no parameter, is accepted.
    if (name == coding) return !refused;
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace zerath::classroom
