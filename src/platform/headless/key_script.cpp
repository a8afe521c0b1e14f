/*
 * Turns a script text into key codes, each with the wait that comes before it. parseKeyScript
 * reads the text from left to right, takes each token as a quoted string, a single character, a
 * hold or a named key, and hands the outcome to ScriptBuilder. The builder fills a local result
 * that replaces the caller's script only after the whole text has parsed, so a failure leaves that
 * script as it was.
 */
#include "platform/headless/key_script.h"

#include <array>
#include <cctype>
#include <cmath>

#include "core/decimal.h"

namespace zerath {
namespace {

struct NamedKey {
  const char* name;
  int code;
  bool extended;  // delivered as 0 and then the code
};

constexpr std::array<NamedKey, 27> kNamedKeys{{
    {"Enter", 13, false}, {"Esc", 27, false},  {"Backspace", 8, false}, {"Space", 32, false},
    {"Tab", 9, false},    {"F1", 59, true},    {"F2", 60, true},        {"F3", 61, true},
    {"F4", 62, true},     {"F5", 63, true},    {"F6", 64, true},        {"F7", 65, true},
    {"F8", 66, true},     {"F9", 67, true},    {"F10", 68, true},       {"F11", 133, true},
    {"F12", 134, true},   {"Home", 71, true},  {"Up", 72, true},        {"PgUp", 73, true},
    {"Left", 75, true},   {"Right", 77, true}, {"End", 79, true},       {"Down", 80, true},
    {"PgDn", 81, true},   {"Ins", 82, true},   {"Del", 83, true},
}};

// Longer than any run a script could sensibly ask for, and far from the
// overflow of a count of microseconds.
constexpr double kMaxHoldSeconds = 1e9;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isPrintable(char c) { return c >= 33 && c <= 126; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Case does not matter, so enter and ENTER both find code 13.
const NamedKey* findNamedKey(std::string_view word) {
  for (const auto& key : kNamedKeys)
    if (equalsIgnoringCase(word, key.name)) return &key;
  return nullptr;
}

// Seconds as digits with an optional fraction; no sign, exponent or text.
bool parseSeconds(std::string_view text, int64_t& micros) {
  if (text.empty()) return false;
  int dots = 0, digits = 0;
  for (char c : text) {
    if (c == '.')
      ++dots;
    else if (std::isdigit(static_cast<unsigned char>(c)))
      ++digits;
    else
      return false;
  }
  // At least one digit is needed, so a lone dot fails; 5. and .5 get past this check.
  if (dots > 1 || digits == 0) return false;
  double seconds = 0;
  if (!decimalToDouble(text, 0, seconds)) return false;
  // Written as a negated <= so that a NaN would fail too.
  if (!(seconds <= kMaxHoldSeconds)) return false;
  micros = std::llround(seconds * 1e6);
  return true;
}

class ScriptBuilder {
 public:
  explicit ScriptBuilder(KeyScript& script) : script_(script) {}
  void hold(int64_t micros) { pending_ += micros; }
  void key(int code) {
    script_.keys.push_back({code, pending_});
    pending_ = 0;
  }
  void finish() { script_.trailingHoldMicros = pending_; }

 private:
  KeyScript& script_;
  int64_t pending_ = 0;  // holds given since the last key, summed
};

// Returns false in every case, so a caller can set the error and leave in one statement.
bool fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

}  // namespace

bool parseKeyScript(std::string_view text, KeyScript& script, std::string& error) {
  KeyScript result;
  ScriptBuilder builder(result);
  size_t i = 0;
  while (i < text.size()) {
    if (isBlank(text[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    // A quote followed by a blank or by the end of the text is the quote key itself and is read as
    // a one-character word below.
    if (text[i] == '"' && i + 1 < text.size() && !isBlank(text[i + 1])) {
      // A quoted string may hold blanks, so it ends at its closing quote.
      size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos)
        return fail(error, "unterminated quoted string at offset " + std::to_string(start));
      std::string_view inner = text.substr(i + 1, close - i - 1);
      if (inner.empty())
        return fail(error, "empty quoted string at offset " + std::to_string(start));
      for (char c : inner) {
        if (c != ' ' && !isPrintable(c))
          return fail(error, "quoted string holds a character that is not printable ASCII");
        // Quoted text is taken literally: "+1" gives the keys + and 1, not a hold.
        builder.key(static_cast<unsigned char>(c));
      }
      i = close + 1;
      if (i < text.size() && !isBlank(text[i]))
        return fail(error, "text right after a closing quote at offset " + std::to_string(i));
      continue;
    }
    while (i < text.size() && !isBlank(text[i])) ++i;
    std::string_view word = text.substr(start, i - start);
    // Tested before the hold, so a lone + is the plus key.
    if (word.size() == 1) {
      if (!isPrintable(word[0])) return fail(error, "key token is not a printable ASCII character");
      builder.key(static_cast<unsigned char>(word[0]));
    } else if (word[0] == '+') {
      int64_t micros = 0;
      if (!parseSeconds(word.substr(1), micros))
        return fail(error, "bad hold \"" + std::string(word) + "\" (want +SECONDS, such as +12.5)");
      builder.hold(micros);
    } else if (const NamedKey* named = findNamedKey(word)) {
      if (named->extended) builder.key(0);
      builder.key(named->code);
    } else {
      return fail(error, "unknown key token \"" + std::string(word) + "\"");
    }
  }
  builder.finish();
  script = std::move(result);
  return true;
}

}  // namespace zerath
