#pragma once
// The table of typed estimates that every copy of the number-entry rule is
// held to (tests/data/number_entry_cases.json), as the C++ tests read it.
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zerath::test_support {

inline const char* const kNumberEntryCases =
    ZERATH_SOURCE_DIR "/tests/data/number_entry_cases.json";

struct EntryCase {
  std::string keys;
  std::string text;
  std::optional<double> value;
};

// The table's file holds one case a line, in the few forms read here: a
// string with the escapes \b, \\, \" and \u00XX, a number or null.
class CaseReader {
 public:
  explicit CaseReader(std::string line) : line_(std::move(line)) {}

  std::string string(const char* key) {
    seek(key);
    std::string out;
    for (++at_; at_ < line_.size() && line_[at_] != '"'; ++at_) {
      char c = line_[at_];
      if (c == '\\') {
        c = line_[++at_];
        if (c == 'b') {
          c = '\b';
        } else if (c == 'u') {
          c = static_cast<char>(std::stoi(line_.substr(at_ + 1, 4), nullptr, 16));
          at_ += 4;
        }
      }
      out += c;
    }
    return out;
  }

  std::optional<double> number(const char* key) {
    seek(key);
    if (line_.compare(at_, 4, "null") == 0) return std::nullopt;
    return std::stod(line_.substr(at_));
  }

 private:
  void seek(const char* key) {
    const std::string quoted = std::string("\"") + key + "\": ";
    at_ = line_.find(quoted);
    if (at_ == std::string::npos) throw std::runtime_error("no " + quoted + " in " + line_);
    at_ += quoted.size();
  }

  std::string line_;
  size_t at_ = 0;
};

inline std::vector<EntryCase> readNumberEntryCases() {
  std::ifstream in(kNumberEntryCases);
  std::vector<EntryCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.find("{\"keys\"") == std::string::npos) continue;
    CaseReader reader(line);
    EntryCase c;
    c.keys = reader.string("keys");
    c.text = reader.string("text");
    c.value = reader.number("value");
    cases.push_back(c);
  }
  return cases;
}

}  // namespace zerath::test_support
