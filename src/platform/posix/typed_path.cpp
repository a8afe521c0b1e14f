/*
 * Turns typed names into usable paths by text alone, without checking that they exist.
 */
#include "platform/posix/typed_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace zerath {

std::string homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return "";
}

std::string typedPath(std::string_view typed) {
  constexpr std::string_view kBlanks = " \t";
  const size_t first = typed.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return "";
  typed = typed.substr(first, typed.find_last_not_of(kBlanks) - first + 1);
  if (typed == "~" || typed.substr(0, 2) == "~/") {
    const std::string home = homeFolder();
    // Dropping only the "~" keeps the slash: with home "/h", "~/a" gives "/h/a". A name such as
    // "~b/a" stays as typed.
    if (!home.empty()) return home + std::string(typed.substr(1));
  }
  return std::string(typed);
}

std::string absolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  // With a null buffer getcwd allocates the text, hence the free below.
  char* here = ::getcwd(nullptr, 0);
  if (!here) return path;
  std::filesystem::path whole = std::filesystem::path(here) / path;
  std::free(here);
  // Resolves ".." without following links: "../x/" in "/h/u" gives "/h/x/", then loses its last
  // slash; a lone "/" keeps it.
  std::string text = whole.lexically_normal().string();
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace zerath
