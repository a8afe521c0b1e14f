/*
 * Checks, compares and respells names one Unicode character at a time. forEachCharacter walks the
 * text through decode, and checkName and nameKey use it to turn away malformed UTF-8 before mapped
 * hands the text to utf8proc. checkName yields the form to keep, with kindOf judging each
 * character, while nameKey yields a form for comparing only. resultsFileName uses those keys to
 * keep file names apart in the caller's set, the only state that lasts between calls.
 */
#include "class/room/names.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zerath::classroom {

namespace {

constexpr const char* kBadName = "A name has 1 to 24 printable characters.";
constexpr const char* kBlankName =
    "A name needs more than blanks: type the name people know you by.";
constexpr const char* kInvisible =
    "A name cannot hold invisible characters (zero-width characters, no-break or other unusual "
    "spaces): type it with plain letters and blanks.";
constexpr const char* kTurning =
    "A name cannot hold characters that change the direction of writing: type it without them.";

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
  // Checked before the following bytes are read, so a sequence cut off at the end of the text is
  // invalid.
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: for C3 A9, the first byte leaves 3, and 3 * 64 + 0x29
    // gives 0xE9, which is "é".
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Over-long forms, surrogates and values beyond Unicode are not characters.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // kLeast is indexed by length: C0 AF would decode to 0x2F in two bytes, below 0x80, and is
  // refused.
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Calls visit(code, bytes) for each character; false if the text is not valid UTF-8.
template <typename Visit>
bool forEachCharacter(std::string_view text, Visit visit) {
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t length = decode(text, i, code);
    // The characters before the bad byte have been visited by now, so a caller that must not act
    // on part of a text checks it first with an empty visitor.
    if (length == 0) return false;
    visit(code, text.substr(i, length));
    i += length;
  }
  return true;
}

// Valid UTF-8 mapped by utf8proc with `options`.
std::string mapped(std::string_view text, int options) {
  utf8proc_uint8_t* out = nullptr;
  // The length is passed explicitly, so a zero byte does not end the text. utf8proc allocates the
  // result with malloc, hence the free below; on an error the text comes back unchanged.
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                   static_cast<utf8proc_ssize_t>(text.size()), &out,
                   static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE));
  if (n < 0) return std::string(text);
  std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
  std::free(out);
  return result;
}

enum class Kind { Shown, Control, Invisible, Turning };

bool isVariationSelector(uint32_t c) {
  return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

Kind kindOf(uint32_t c) {
  const auto cp = static_cast<utf8proc_int32_t>(c);
  const utf8proc_property_t* p = utf8proc_get_property(cp);
  // Direction characters are tested first because they are format characters too: the later test
  // for Invisible would catch them and give the wrong reason.
  switch (p->bidi_class) {
    case UTF8PROC_BIDI_CLASS_LRE:
    case UTF8PROC_BIDI_CLASS_LRO:
    case UTF8PROC_BIDI_CLASS_RLE:
    case UTF8PROC_BIDI_CLASS_RLO:
    case UTF8PROC_BIDI_CLASS_PDF:
    case UTF8PROC_BIDI_CLASS_LRI:
    case UTF8PROC_BIDI_CLASS_RLI:
    case UTF8PROC_BIDI_CLASS_FSI:
    case UTF8PROC_BIDI_CLASS_PDI: return Kind::Turning;
    default: break;
  }
  // The marks that only steer the direction: LRM, RLM, ALM.
  if (c == 0x200E || c == 0x200F || c == 0x061C) return Kind::Turning;
  const utf8proc_category_t category = utf8proc_category(cp);
  // The mask finds the last two code points of every plane, which are never characters: 0x1FFFE
  // and 0x1FFFF both give 0xFFFE.
  if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_ZL ||
      category == UTF8PROC_CATEGORY_ZP || category == UTF8PROC_CATEGORY_CS ||
      (c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF))
    return Kind::Control;
  // Emoji keep their presentation selectors; every other character that
  // shows nothing is refused.
  if (isVariationSelector(c)) return Kind::Shown;
  // U+2800, the empty braille pattern, is named by itself because its category is that of a
  // visible symbol.
  if (category == UTF8PROC_CATEGORY_CF || p->ignorable ||
      (category == UTF8PROC_CATEGORY_ZS && c != ' ') || c == 0x2800)
    return Kind::Invisible;
  return Kind::Shown;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

NameCheck checkName(std::string_view raw) {
  if (!forEachCharacter(raw, [](uint32_t, std::string_view) {})) return {std::nullopt, kBadName};
  // Composing before counting makes "e" with a combining accent one character where Unicode has a
  // composed form.
  std::string name = mapped(raw, UTF8PROC_COMPOSE);
  // A view into name, so name must stay unchanged until the result is copied from it. Tabs are
  // trimmed at the ends only; one inside the name is a control character and is refused.
  std::string_view trimmed = name;
  while (!trimmed.empty() && isBlank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && isBlank(trimmed.back())) trimmed.remove_suffix(1);
  size_t count = 0;
  Kind worst = Kind::Shown;
  forEachCharacter(trimmed, [&](uint32_t code, std::string_view) {
    ++count;
    const Kind k = kindOf(code);
    // Control outranks the other kinds; between Invisible and Turning the first one found decides
    // the message.
    if (k != Kind::Shown && (worst == Kind::Shown || k == Kind::Control)) worst = k;
  });
  if (worst == Kind::Control) return {std::nullopt, kBadName};
  if (worst == Kind::Turning) return {std::nullopt, kTurning};
  if (worst == Kind::Invisible) return {std::nullopt, kInvisible};
  // No characters left means the input was empty or all blanks, and each has its own message.
  if (count == 0) return {std::nullopt, raw.empty() ? kBadName : kBlankName};
  if (count > kMaxNameLength) return {std::nullopt, kBadName};
  return {std::string(trimmed), ""};
}

std::optional<std::string> cleanName(std::string_view raw) { return checkName(raw).name; }

std::string nameKey(std::string_view name) {
  // Malformed text serves as its own key, byte for byte.
  if (!forEachCharacter(name, [](uint32_t, std::string_view) {})) return std::string(name);
  const std::string folded = mapped(name, UTF8PROC_COMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD);
  std::string key;
  for (char c : folded) {
    // Blanks are merged after the mapping because compatibility forms turn a no-break space into a
    // plain one. "ANN  Lee" with two blanks becomes "ann lee"; blanks at the ends shrink to one
    // but stay.
    if (isBlank(c) && !key.empty() && key.back() == ' ') continue;
    key += isBlank(c) ? ' ' : c;
  }
  return key;
}

std::string projectorName(std::string_view name) {
  std::string shown;
  forEachCharacter(name, [&](uint32_t code, std::string_view) {
    // One '?' stands for a whole character, not for each of its bytes: "Émile" becomes "?mile".
    // Control characters become '?' as well.
    shown += code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '?';
  });
  return shown;
}

size_t characterCount(std::string_view text) {
  size_t count = 0;
  forEachCharacter(text, [&](uint32_t, std::string_view) { ++count; });
  return count;
}

bool isReservedFileName(std::string_view file) {
  // Without a dot, find gives npos and the whole name is taken. "COM1.txt" and "con .log" are both
  // reserved, "com10" is not.
  std::string base(file.substr(0, file.find('.')));
  // Blanks before the dot do not make another name on those systems.
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = lower(c);
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

void takeFileName(std::string_view file, std::set<std::string>& taken) {
  taken.insert(nameKey(file));
}

// The device test follows the replacements so that it sees the final stem. Its underscore goes
// before the first dot, or at the end without one: "aux.b" becomes "aux_.b.txt" and "CON" becomes
// "CON_.txt".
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
  // A device name stays a device name whatever follows its first dot.
  if (isReservedFileName(stem)) stem.insert(std::min(stem.find('.'), stem.size()), "_");
  std::string file = stem + ".txt";
  // With "ann.txt" taken, "Ann" gets "Ann-2.txt", then "Ann-3.txt"; keys are compared, so a
  // difference in case alone does not make a name free.
  for (int n = 2; taken.count(nameKey(file)) > 0; ++n)
    file = stem + "-" + std::to_string(n) + ".txt";
  taken.insert(nameKey(file));
  return file;
}

}  // namespace zerath::classroom
