#include "class/room/names.h"

#include <cstdint>

namespace zerath::classroom {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Decodes one UTF-8 sequence at text[i]; returns its length, 0 if invalid.
size_t decode(std::string_view text, size_t i, uint32_t& code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i);
  size_t length = 0;
  if (b < 0x80) {
    code = b;
    return 1;
  }
  if ((b & 0xE0) == 0xC0) {
    length = 2;
    code = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    length = 3;
    code = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    length = 4;
    code = b & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Over-long forms, surrogates and values beyond Unicode are not characters.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool isPrintable(uint32_t code) {
  return !(code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code == 0x2028 ||
           code == 0x2029 || code == 0xFEFF);
}

// Calls visit(code, bytes) for each character; false if the text is not valid UTF-8.
template <typename Visit>
bool forEachCharacter(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t length = decode(text, i, code);
    if (length == 0) return false;
    visit(code, text.substr(i, length));
    i += length;
  }
  return true;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> cleanName(std::string_view raw) {
  while (!raw.empty() && isBlank(raw.front())) raw.remove_prefix(1);
  while (!raw.empty() && isBlank(raw.back())) raw.remove_suffix(1);
  size_t count = 0;
  bool printable = true;
  if (!forEachCharacter(raw, [&](uint32_t code, std::string_view) {
        ++count;
        printable = printable && isPrintable(code);
      }))
    return std::nullopt;
  if (!printable || count == 0 || count > kMaxNameLength) return std::nullopt;
  return std::string(raw);
}

std::string nameKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = lower(c);
  return key;
}

std::string projectorName(std::string_view name) {
  std::string shown;
  forEachCharacter(name, [&](uint32_t code, std::string_view) {
    shown += code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '?';
  });
  return shown;
}

size_t characterCount(std::string_view text) {
  size_t count = 0;
  forEachCharacter(text, [&](uint32_t, std::string_view) { ++count; });
  return count;
}

std::string resultsFileName(std::string_view name, std::set<std::string>& taken) {
  std::string stem;
  forEachCharacter(name, [&](uint32_t code, std::string_view bytes) {
    const bool unsafe = code < 0x20 || code == 0x7F || code == '/' || code == '\\' || code == ':' ||
                        code == '*' || code == '?' || code == '"' || code == '<' || code == '>' ||
                        code == '|';
    stem += unsafe ? std::string("_") : std::string(bytes);
  });
  while (!stem.empty() && (stem.front() == '.' || stem.front() == ' ')) stem.front() = '_';
  if (stem.empty()) stem = "_";
  // summary.txt is the room's own file.
  std::string file = stem + ".txt";
  for (int n = 2; taken.count(nameKey(file)) > 0 || nameKey(file) == "summary.txt"; ++n)
    file = stem + "-" + std::to_string(n) + ".txt";
  taken.insert(nameKey(file));
  return file;
}

}  // namespace zerath::classroom
