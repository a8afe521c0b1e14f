// Typed file names on the page: a name of the browser's storage, not a path
// of a file system, so there is no home folder and no working folder; only
// the blanks around a name are dropped.
#include <string>
#include <string_view>

#include "platform/posix/typed_path.h"

namespace zerath {

std::string homeFolder() { return ""; }

std::string typedPath(std::string_view typed) {
  constexpr std::string_view kBlanks = " \t";
  const size_t first = typed.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return "";
  return std::string(typed.substr(first, typed.find_last_not_of(kBlanks) - first + 1));
}

std::string absolutePath(const std::string& path) { return path; }

}  // namespace zerath
