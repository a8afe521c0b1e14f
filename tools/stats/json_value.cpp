/*
 * Parses JSON text by recursive descent into a tree of JsonValue and looks members up by name.
 * parseJson runs one Reader over the text; its value method picks the parser by the first
 * character, and object and array call value again for what they hold. All the parsers share the
 * position i_, moving it past what they accept. A false result ends the whole parse, so a
 * half-filled tree never reaches the caller.
 */
#include "stats/json_value.h"

#include <charconv>
#include <cstdlib>

namespace zerath::stats {

const JsonValue* JsonValue::find(std::string_view name) const {
  if (kind != Kind::Object) return nullptr;
  auto it = members.find(name);
  return it == members.end() ? nullptr : &it->second;
}

// A missing member, a member of another kind and a value that is no object all give nothing; text
// such as "5" is not converted.
std::optional<double> JsonValue::numberAt(std::string_view name) const {
  const JsonValue* v = find(name);
  if (!v || v->kind != Kind::Number) return std::nullopt;
  return v->number;
}

std::optional<std::string> JsonValue::textAt(std::string_view name) const {
  const JsonValue* v = find(name);
  if (!v || v->kind != Kind::String) return std::nullopt;
  return v->text;
}

namespace {

// The outermost value has depth 0, so a value inside 16 containers is read and one inside 17
// fails. This bounds the recursion and with it the stack.
constexpr int kDeepest = 16;

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // out must be freshly made: false and null set only the kind and rely on the defaults for the
  // rest.
  bool value(JsonValue& out, int depth) {
    if (depth > kDeepest) return false;
    blanks();
    if (i_ >= s_.size()) return false;
    char c = s_[i_];
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      out.kind = JsonValue::Kind::String;
      return string(out.text);
    }
    if (word("true")) return out.kind = JsonValue::Kind::Boolean, out.boolean = true, true;
    if (word("false")) return out.kind = JsonValue::Kind::Boolean, true;
    if (word("null")) return out.kind = JsonValue::Kind::Null, true;
    return number(out);
  }
  bool atEnd() {
    blanks();
    return i_ == s_.size();
  }

 private:
  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
      ++i_;
  }
  // Looks no further than the word: "trueish" leaves "ish" behind, which the caller refuses when
  // it expects a comma, a bracket or the end.
  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  bool take(char c) {
    blanks();
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  // Starts on the opening brace. After a comma another name must follow, so {"a":1,} fails.
  bool object(JsonValue& out, int depth) {
    out.kind = JsonValue::Kind::Object;
    ++i_;
    if (take('}')) return true;
    do {
      std::string name;
      blanks();
      if (i_ >= s_.size() || s_[i_] != '"' || !string(name) || !take(':')) return false;
      JsonValue member;
      if (!value(member, depth + 1)) return false;
      // A repeated name overwrites the earlier member, so the last one counts.
      out.members[name] = std::move(member);
    } while (take(','));
    return take('}');
  }
  bool array(JsonValue& out, int depth) {
    out.kind = JsonValue::Kind::Array;
    ++i_;
    if (take(']')) return true;
    do {
      JsonValue item;
      if (!value(item, depth + 1)) return false;
      out.items.push_back(std::move(item));
    } while (take(','));
    return take(']');
  }
  // Code point E9 hex needs two bytes: C0 | 3 = C3, then 80 | 29 = A9.
  static void appendUtf8(std::string& out, unsigned point) {
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xC0 | (point >> 6));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (point >> 12));
      out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  // Starts on the opening quote and ends after the closing one. Unescaped bytes are copied as they
  // are, so UTF-8 text passes through unchanged.
  bool string(std::string& out) {
    ++i_;
    while (i_ < s_.size()) {
      char c = s_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (i_ >= s_.size()) return false;
      char e = s_[i_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          unsigned point = 0;
          if (i_ + 4 > s_.size()) return false;
          auto [end, ec] = std::from_chars(s_.data() + i_, s_.data() + i_ + 4, point, 16);
          // from_chars stops at the first character that is no hex digit, so the end is checked to
          // insist on all four.
          if (ec != std::errc() || end != s_.data() + i_ + 4) return false;
          i_ += 4;
          appendUtf8(out, point);
          break;
        }
        // Quote, backslash and slash stand for themselves; so does any other escaped character.
        default: out += e;
      }
    }
    return false;
  }
  bool number(JsonValue& out) {
    size_t start = i_;
    while (i_ < s_.size() &&
           (std::string_view("+-.eE0123456789").find(s_[i_]) != std::string_view::npos))
      ++i_;
    if (i_ == start) return false;
    // strtod needs a terminated string, which a view is not. The scan takes a run such as "1-2"
    // whole; strtod stops after the 1 and the end check refuses it.
    std::string digits(s_.substr(start, i_ - start));
    char* end = nullptr;
    out.number = std::strtod(digits.c_str(), &end);
    out.kind = JsonValue::Kind::Number;
    return end == digits.c_str() + digits.size();
  }

  std::string_view s_;
  size_t i_ = 0;
};

}  // namespace

std::optional<JsonValue> parseJson(std::string_view text) {
  Reader reader(text);
  JsonValue value;
  if (!reader.value(value, 0) || !reader.atEnd()) return std::nullopt;
  return value;
}

}  // namespace zerath::stats
