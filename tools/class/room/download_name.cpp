#include "class/room/download_name.h"

#include <set>

#include "class/room/names.h"

namespace zerath::classroom {

namespace {

// RFC 8187's attr-char: what a filename* value holds as it stands.
bool isAttrChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$&+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (isAttrChar(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The name for a quoted header value: printable ASCII but quotes and
// backslashes, every other character an underscore.
std::string asciiFallback(std::string_view file) {
  std::string out;
  bool letters = false;
  for (size_t i = 0; i < file.size(); ++i) {
    const auto c = static_cast<unsigned char>(file[i]);
    if (c >= 0x80) {
      // One underscore for each character, not for each of its bytes.
      if ((c & 0xC0) == 0xC0) out += '_';
      continue;
    }
    const bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    out += plain ? static_cast<char>(c) : '_';
    letters = letters || (plain && c != ' ' && c != '.' && c != '_' && c != '-');
  }
  return letters ? out : "";
}

}  // namespace

std::string resultsDisposition(std::string_view name) {
  // The same safe name as the results file in the session folder.
  std::set<std::string> none;
  const std::string file = resultsFileName(name, none);
  std::string ascii = asciiFallback(file.substr(0, file.size() - 4));
  if (ascii.empty()) ascii = "results";
  return "attachment; filename=\"" + ascii + ".txt\"; filename*=UTF-8''" + percentEncoded(file);
}

}  // namespace zerath::classroom
