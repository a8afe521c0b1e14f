#pragma once
// Participants' names: what is taken, how it shows on the projector, and
// the file name each one's results go to.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zerath::classroom {

constexpr size_t kMaxNameLength = 24;

// A name as typed, checked: the name itself (blanks trimmed, in Unicode's
// composed form NFC) or, when refused, a sentence saying why.
struct NameCheck {
  std::optional<std::string> name;
  std::string why;
};
// A name is 1 to kMaxNameLength characters of valid UTF-8 that people can
// see: no control characters, nothing invisible (zero-width characters,
// no-break and other unusual spaces) and nothing that turns the direction
// of writing (bidirectional marks, overrides and isolates).
NameCheck checkName(std::string_view raw);
std::optional<std::string> cleanName(std::string_view raw);
// Two names are the same participant's when they read the same: compared
// after compatibility normalisation and full case folding (so "Émile",
// "émile" and "EMILE" with a combining accent are one name), runs of
// blanks counted as one.
std::string nameKey(std::string_view name);
// The name as the program's bitmap font can draw it: every character
// beyond ASCII becomes '?'.
std::string projectorName(std::string_view name);
// The number of characters (code points) of valid UTF-8.
size_t characterCount(std::string_view text);
// Whether the part of a file name before its first dot is one that common
// file systems keep for devices (CON, PRN, AUX, NUL, COM1-9, LPT1-9).
bool isReservedFileName(std::string_view file);
// A file name for the name's results, NAME.txt: folder separators and
// control characters replaced, no leading dot, no device name, and unlike
// every name in `taken` (compared as nameKey compares names, as file
// systems that ignore case do); the result is added to `taken`.
std::string resultsFileName(std::string_view name, std::set<std::string>& taken);
// Marks a file name as taken for resultsFileName (the session's own files).
void takeFileName(std::string_view file, std::set<std::string>& taken);

}  // namespace zerath::classroom
