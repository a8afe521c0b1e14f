/*
 * Parses JSON by recursive descent in one forward pass, with at_ as the shared cursor. readValue
 * picks a reader by the first character, and readObject and readArray call it back for what they
 * hold. A false from any step passes straight up to whole(), which drops the partly filled value,
 * so the readers neither rewind nor clean up after a failure.
 */
#include "core/json_reader.h"

#include <cstdint>
#include <cstdlib>

namespace zerath {

// The map's std::less<> allows the lookup without building a std::string. The pointer leads into
// this value, so it must not outlive it.
const JsonValue* JsonValue::find(std::string_view name) const {
  if (kind != Kind::Object) return nullptr;
  auto it = members.find(name);
  return it == members.end() ? nullptr : &it->second;
}

double jsonDouble(const JsonValue& number) {
  // strtod rounds correctly; the text was checked to be a JSON number, which
  // has no locale-dependent characters beyond the point.
  return std::strtod(number.text.c_str(), nullptr);
}

namespace {

class Reader {
 public:
  Reader(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

  std::optional<JsonValue> whole() {
    JsonValue value;
    if (!readValue(value, 0)) return std::nullopt;
    skipBlanks();
    // Anything left over fails the whole text: "1 2" stops here with the cursor on the 2.
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool more() const { return at_ < text_.size(); }
  // The NUL given at the end matches no token, so callers can peek without a bounds check. A real
  // NUL byte looks the same; more() tells the two apart.
  char peek() const { return more() ? text_[at_] : '\0'; }
  void skipBlanks() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }
  bool take(char c) {
    if (peek() != c || !more()) return false;
    ++at_;
    return true;
  }
  bool word(std::string_view w) {
    // substr shortens itself near the end, so a cut-off "tru" compares unequal instead of reading
    // past the text.
    if (text_.substr(at_, w.size()) != w) return false;
    at_ += w.size();
    return true;
  }

  bool readValue(JsonValue& value, int depth) {
    skipBlanks();
    const char c = peek();
    if (c == '{' || c == '[') {
      // depth counts the containers already open, which also bounds the recursion: with maxDepth
      // 1, [1] passes and [[1]] fails at the inner bracket.
      if (depth >= maxDepth_) return false;
      return c == '{' ? readObject(value, depth + 1) : readArray(value, depth + 1);
    }
    if (c == '"') {
      value.kind = JsonValue::Kind::String;
      return readString(value.text);
    }
    if (c == 't' || c == 'f') {
      value.kind = JsonValue::Kind::Boolean;
      value.boolean = c == 't';
      return word(c == 't' ? "true" : "false");
    }
    // The kind needs no setting, since callers pass a fresh value, which starts as Null.
    if (c == 'n') return word("null");
    // Every other character lands here, as does the end of the text; readNumber refuses what does
    // not start a number.
    value.kind = JsonValue::Kind::Number;
    return readNumber(value.text);
  }

  bool readObject(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::Object;
    ++at_;
    skipBlanks();
    if (take('}')) return true;
    for (;;) {
      skipBlanks();
      std::string name;
      // readString skips its first character unchecked, so the quote has to be tested before the
      // call.
      if (peek() != '"' || !readString(name)) return false;
      skipBlanks();
      if (!take(':')) return false;
      JsonValue member;
      if (!readValue(member, depth)) return false;
      if (!value.members.emplace(std::move(name), std::move(member)).second) return false;
      skipBlanks();
      if (take('}')) return true;
      if (!take(',')) return false;
    }
  }

  bool readArray(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::Array;
    ++at_;
    skipBlanks();
    if (take(']')) return true;
    for (;;) {
      JsonValue item;
      // After a comma a value must follow: in [1,] the bracket reaches readNumber and fails.
      if (!readValue(item, depth)) return false;
      value.items.push_back(std::move(item));
      skipBlanks();
      if (take(']')) return true;
      if (!take(',')) return false;
    }
  }

  bool digits() {
    const size_t from = at_;
    while (more() && peek() >= '0' && peek() <= '9') ++at_;
    return at_ > from;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool readNumber(std::string& out) {
    const size_t from = at_;
    take('-');
    // A leading 0 ends the integer part, so 01 reads as 0 and the leftover 1 makes the caller
    // fail.
    if (peek() == '0')
      ++at_;
    else if (!digits())
      return false;
    if (take('.') && !digits()) return false;
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (!take('+')) take('-');
      if (!digits()) return false;
    }
    out.assign(text_.substr(from, at_ - from));
    return true;
  }

  bool hex4(uint32_t& code) {
    if (at_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        code |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        code |= static_cast<uint32_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  // Expects a code up to 0x10FFFF that is no surrogate, which readEscapedCode ensures. For example
  // 0xE9 becomes the bytes C3 A9.
  static void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // A \u escape, with the second half of a surrogate pair when one follows.
  bool readEscapedCode(std::string& out) {
    uint32_t code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      uint32_t low = 0;
      if (!word("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    appendUtf8(out, code);
    return true;
  }

  bool readString(std::string& out) {
    ++at_;  // the opening quote
    while (more()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Raw control characters must be escaped in JSON. The cast keeps bytes from 0x80 up,
      // negative in a signed char, from being refused here.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (!more()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u':
          if (!readEscapedCode(out)) return false;
          break;
        default: return false;
      }
    }
    return false;
  }

  // Borrowed, so the text must outlive the Reader; the values hold copies and do not depend on it.
  std::string_view text_;
  int maxDepth_;
  size_t at_ = 0;
};

}  // namespace

std::optional<JsonValue> readJson(std::string_view text, int maxDepth) {
  return Reader(text, maxDepth).whole();
}

}  // namespace zerath
