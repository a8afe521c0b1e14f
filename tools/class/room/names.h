#pragma once
// Participants' names: what is taken, how it shows on the projector, and
// the file name each one's results go to.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zerath::classroom {

constexpr size_t kMaxNameLength = 24;

// The name with blanks trimmed when it is 1 to kMaxNameLength printable
// characters of valid UTF-8 (no control characters); nothing otherwise.
std::optional<std::string> cleanName(std::string_view raw);
// Two names are the same participant's when they differ only in the case
// of their ASCII letters.
std::string nameKey(std::string_view name);
// The name as the program's font can draw it: every character beyond
// ASCII becomes '?'.
std::string projectorName(std::string_view name);
// The number of characters (code points) of valid UTF-8.
size_t characterCount(std::string_view text);
// A file name for the name's results, NAME.txt: folder separators and
// control characters replaced, no leading dot, and unlike every name in
// `taken` (compared without case, as some file systems do); the result is
// added to `taken`.
std::string resultsFileName(std::string_view name, std::set<std::string>& taken);

}  // namespace zerath::classroom
