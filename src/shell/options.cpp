#include "shell/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "core/decimal.h"

namespace zerath {

namespace {

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Where the parts of a real word lie, once its grammar has been checked:
// [sign] digits [. digits] [(E|e) [sign] digits], at least one mantissa digit.
struct RealShape {
  bool valid = false;
  size_t mantissaEnd = 0;  // index of the exponent letter, or the word's size
  long exponent = 0;       // saturated: far past the range of a double either way
};

RealShape realShape(const std::string& w) {
  RealShape shape;
  size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  size_t digits = 0;
  while (i < w.size() && isDigit(w[i])) ++i, ++digits;
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && isDigit(w[i])) ++i, ++digits;
  }
  if (digits == 0) return shape;
  shape.mantissaEnd = i;
  if (i < w.size() && (w[i] == 'E' || w[i] == 'e')) {
    ++i;
    bool negative = false;
    if (i < w.size() && (w[i] == '+' || w[i] == '-')) negative = w[i++] == '-';
    size_t expDigits = 0;
    long exponent = 0;
    while (i < w.size() && isDigit(w[i])) {
      exponent = std::min(exponent * 10 + (w[i++] - '0'), 100000000L);
      ++expDigits;
    }
    if (expDigits == 0) return shape;
    shape.exponent = negative ? -exponent : exponent;
  }
  shape.valid = i == w.size();
  return shape;
}

template <typename T>
bool inRange(T value, T low, T high) {
  return value >= low && value <= high;
}

}  // namespace

// [sign] digits, the whole word; a number beyond long does not convert.
bool parseIntegerWord(const std::string& word, long& value) {
  const bool signed_ = !word.empty() && (word[0] == '+' || word[0] == '-');
  const size_t digitsFrom = signed_ ? 1 : 0;
  if (digitsFrom >= word.size()) return false;
  if (!std::all_of(word.begin() + static_cast<long>(digitsFrom), word.end(), isDigit)) return false;
  // from_chars takes a '-' but no '+'.
  const char* first = word.data() + (word[0] == '+' ? 1 : 0);
  const char* last = word.data() + word.size();
  long result = 0;
  const auto [end, ec] = std::from_chars(first, last, result);
  if (ec != std::errc() || end != last) return false;
  value = result;
  return true;
}

// The grammar is checked here rather than left to a library, which would
// also take "inf", "nan" and hexadecimal forms.  A value too large for a
// double does not convert; one too small becomes zero.
bool parseRealWord(const std::string& word, double& value) {
  const RealShape shape = realShape(word);
  if (!shape.valid) return false;
  const bool negative = word[0] == '-';
  const size_t start = (word[0] == '+' || word[0] == '-') ? 1 : 0;
  const std::string_view mantissa(word.data() + start, shape.mantissaEnd - start);
  double magnitude = 0.0;
  if (!decimalToDouble(mantissa, shape.exponent, magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// Words are taken left to right; a value option consumes its value words.
// The first word that is not valid ends the parse, and nothing of an invalid
// line reaches the caller's record.
ParseOutcome parseOptionWords(const std::vector<std::string>& words, Options& options) {
  Options parsed = options;
  parsed.show_clock = true;
  parsed.beep = false;

  size_t i = 0;
  // Reads the next value word as an integer within [low, high].
  auto integerValue = [&](long low, long high, int16_t& field) {
    long value = 0;
    if (i + 1 >= words.size() || !parseIntegerWord(words[i + 1], value) ||
        !inRange(value, low, high))
      return false;
    field = static_cast<int16_t>(value);
    i += 2;
    return true;
  };
  auto realValues = [&](double low, double high, std::initializer_list<double*> fields) {
    size_t next = i + 1;
    std::vector<double> values;
    for (size_t n = 0; n < fields.size(); ++n, ++next) {
      double value = 0.0;
      if (next >= words.size() || !parseRealWord(words[next], value) || !inRange(value, low, high))
        return false;
      values.push_back(value);
    }
    size_t n = 0;
    for (double* field : fields) *field = values[n++];
    i = next;
    return true;
  };

  while (i < words.size()) {
    const std::string& word = words[i];
    bool valid = false;
    if (word == "-s") {
      valid = integerValue(1, 3, parsed.speed);
    } else if (word == "-r") {
      valid = realValues(1.0, 3.0, {&parsed.r});
    } else if (word == "-v") {
      valid = integerValue(10, 70, parsed.v);
    } else if (word == "-st") {
      valid = integerValue(0, 300, parsed.num_stars);
    } else if (word == "-pt") {
      valid = realValues(1.0, 5.0, {&parsed.dur});
    } else if (word == "-rp") {
      valid = realValues(-100.0, 100.0, {&parsed.radx, &parsed.rady});
    } else if (word == "-nc") {
      parsed.show_clock = false;
      ++i;
      valid = true;
    } else if (word == "-b") {
      parsed.beep = true;
      ++i;
      valid = true;
    }
    if (!valid) return word == "-help" ? ParseOutcome::Help : ParseOutcome::Invalid;
  }
  options = parsed;
  return ParseOutcome::Valid;
}

std::vector<std::string> preferredThenGiven(const std::vector<std::string>& fileWords,
                                            const std::vector<std::string>& given,
                                            bool& fileValid) {
  Options check;
  fileValid = parseOptionWords(fileWords, check) == ParseOutcome::Valid;
  if (!fileValid) return given;
  std::vector<std::string> words = fileWords;
  words.insert(words.end(), given.begin(), given.end());
  return words;
}

}  // namespace zerath
