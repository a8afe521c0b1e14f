#include "stats/results_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

#include "activities/results_layout.h"
#include "core/decimal.h"
#include "core/digest.h"

namespace zerath::stats {

namespace {

using namespace results_layout;

struct Line {
  std::string_view text;  // without its line end
  bool crlf = false;
};

std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    bool terminated = end != std::string_view::npos;
    if (!terminated) end = text.size();
    // A last line without any line end says nothing about the style.
    Line line{text.substr(start, end - start), !terminated};
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.remove_suffix(1);
      line.crlf = true;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool isBlank(std::string_view s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r') return false;
  return true;
}

// A fixed-point number as the log prints it: optional minus, digits, an
// optional decimal point.  Nothing else (no exponent, no "nan").
std::optional<double> parseFixed(std::string_view s) {
  s = trim(s);
  if (s.empty()) return std::nullopt;
  bool digit = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9')
      digit = true;
    else if (!(c == '.' || (c == '-' && i == 0)))
      return std::nullopt;
  }
  if (!digit) return std::nullopt;
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  double magnitude = 0;
  if (!decimalToDouble(s, 0, magnitude)) return std::nullopt;
  return negative ? -magnitude : magnitude;
}

// Reads a plain non-negative decimal integer at the front of s.
std::optional<int> takeInteger(std::string_view& s) {
  size_t n = 0;
  while (n < s.size() && n < 9 && s[n] >= '0' && s[n] <= '9') ++n;
  if (n == 0) return std::nullopt;
  int value = 0;
  std::from_chars(s.data(), s.data() + n, value);
  s.remove_prefix(n);
  return value;
}

bool takeLiteral(std::string_view& s, std::string_view literal) {
  if (s.substr(0, literal.size()) != literal) return false;
  s.remove_prefix(literal.size());
  return true;
}

// "Y/Mo/D  h:mi:s" with no leading zeros required or forbidden.
bool parseDateTime(std::string_view s, LogDateTime& when) {
  auto y = takeInteger(s);
  if (!y || !takeLiteral(s, kDateSeparator)) return false;
  auto mo = takeInteger(s);
  if (!mo || !takeLiteral(s, kDateSeparator)) return false;
  auto d = takeInteger(s);
  if (!d || !takeLiteral(s, kDateTimeGap)) return false;
  auto h = takeInteger(s);
  if (!h || !takeLiteral(s, kTimeSeparator)) return false;
  auto mi = takeInteger(s);
  if (!mi || !takeLiteral(s, kTimeSeparator)) return false;
  auto sec = takeInteger(s);
  if (!sec || !trim(s).empty()) return false;
  when = {*y, *mo, *d, *h, *mi, *sec};
  return *mo >= 1 && *mo <= 12 && *d >= 1 && *d <= 31 && *h <= 23 && *mi <= 59 && *sec <= 59;
}

// "-s N -r ..." : only the speed is needed for the arithmetic; the rest is
// kept as text.
bool parseSpeed(std::string_view parameters, int& speed) {
  if (!takeLiteral(parameters, kSpeedOption)) return false;
  auto s = takeInteger(parameters);
  if (!s || *s < 1 || *s > 3) return false;
  if (!parameters.empty() && parameters.front() != ' ') return false;
  speed = *s;
  return true;
}

// "   S   |   E    |   P%"; spacing is not checked, since a wide value
// pushes the rest of the row to the right.
bool parseRow(std::string_view s, LogRow& row) {
  size_t bar1 = s.find(kColumnBar);
  if (bar1 == std::string_view::npos) return false;
  size_t bar2 = s.find(kColumnBar, bar1 + 1);
  if (bar2 == std::string_view::npos || s.find(kColumnBar, bar2 + 1) != std::string_view::npos)
    return false;
  std::string_view last = trim(s.substr(bar2 + 1));
  if (!last.ends_with(kPercentSign)) return false;
  last.remove_suffix(kPercentSign.size());
  auto sim = parseFixed(s.substr(0, bar1));
  auto est = parseFixed(s.substr(bar1 + 1, bar2 - bar1 - 1));
  auto pct = parseFixed(last);
  if (!sim || !est || !pct) return false;
  // The program draws rates of at least 0.1 and accepts estimates from 0.
  if (*sim <= 0 || *est < 0) return false;
  row.simulated = *sim;
  row.estimated = *est;
  row.percent = *pct;
  return true;
}

std::optional<double> parseSummary(std::string_view s, std::string_view label) {
  if (!takeLiteral(s, label)) return std::nullopt;
  s = trim(s);
  if (!s.ends_with(kPercentSign)) return std::nullopt;
  s.remove_suffix(kPercentSign.size());
  return parseFixed(s);
}

// Tries to read one block whose date label starts at column `column` of
// line `first`.  On success `next` is the line after it; on failure `next`
// is the first line that did not fit and `reason` says what was expected.
bool parseBlock(const std::vector<Line>& lines, size_t first, size_t column, LogBlock& block,
                size_t& next, std::string& reason) {
  size_t i = first;
  bool crlf = true;
  auto fetch = [&](std::string_view& text) {
    if (i >= lines.size()) return false;
    text = lines[i].text;
    crlf = crlf && lines[i].crlf;
    return true;
  };
  auto fail = [&](const char* expected) {
    next = i;
    reason = i < lines.size() ? std::string("expected ") + expected
                              : std::string("the file ends before ") + expected;
    return false;
  };
  std::string_view text;
  fetch(text);
  // The block's own text, as it was written, for its digest.
  std::string written(text.substr(column));
  written += kLineEnd;
  text.remove_prefix(column + kDateLabel.size());
  if (!parseDateTime(text, block.when)) return fail("the date and time");
  const size_t gap = text.find(kDateTimeGap);
  block.dateText = std::string(trim(text.substr(0, gap)));
  block.timeText = std::string(trim(text.substr(gap + kDateTimeGap.size())));
  auto keep = [&](std::string_view line) {
    written += line;
    written += kLineEnd;
  };
  block.line = static_cast<int>(first) + 1;
  ++i;
  if (!fetch(text)) return fail("the parameters line");
  keep(text);
  if (!takeLiteral(text, kParametersLabel) || !parseSpeed(text, block.speed))
    return fail("the parameters line");
  block.parameters = std::string(text);
  ++i;
  for (std::string_view expected : {kRule, kHeader, kRule}) {
    if (!fetch(text) || text != expected) return fail("the table heading");
    keep(text);
    ++i;
  }
  block.rows.clear();
  block.damagedLines.clear();
  for (int position = 0;; ++position) {
    if (!fetch(text)) return fail("a row or the closing rule");
    keep(text);
    if (text == kRule) break;
    LogRow row;
    if (!parseRow(text, row)) {
      // A row damaged in place costs that row only; a blank line or a new
      // block's date says that the block was cut short.
      if (isBlank(text) || text.find(kDateLabel) != std::string_view::npos)
        return fail("a row or the closing rule");
      block.damagedLines.push_back(static_cast<int>(i) + 1);
      ++i;
      continue;
    }
    row.line = static_cast<int>(i) + 1;
    row.position = position;
    block.rows.push_back(row);
    ++i;
  }
  if (block.rows.empty()) return fail("at least one row");
  block.tableRows = static_cast<int>(block.rows.size() + block.damagedLines.size());
  ++i;
  std::optional<double> mean, rms;
  if (!fetch(text) || !(mean = parseSummary(text, kMeanLabel))) return fail("the mean error line");
  keep(text);
  ++i;
  if (!fetch(text) || !(rms = parseSummary(text, kRmsLabel)) || *rms < 0)
    return fail("the mean squared error line");
  keep(text);
  ++i;
  block.printedMean = *mean;
  block.printedRms = *rms;
  // The empty line that closes a block; a file cut off just before it
  // still holds the whole block.
  if (i < lines.size() && lines[i].text.empty()) {
    crlf = crlf && lines[i].crlf;
    ++i;
  }
  block.crlf = crlf;
  keep("");
  block.digest = textDigest(written);
  next = i;
  return true;
}

// Two bytes of UTF-16 to UTF-8 (a block holds only ASCII, so no
// surrogate pairs are expected; any that come are replaced by "?").
std::string fromUtf16(std::string_view bytes, bool littleEndian) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned lo = static_cast<unsigned char>(bytes[i]),
                   hi = static_cast<unsigned char>(bytes[i + 1]);
    const unsigned unit = littleEndian ? (hi << 8 | lo) : (lo << 8 | hi);
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += '?';
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

// Text editors on other systems save as UTF-16 (with or without its byte
// order mark) or UTF-32.  UTF-16 is read after conversion, with a note;
// what cannot be read is named in problem.  Returns the note, "" for a
// plain 8-bit text.
std::string readableText(std::string_view raw, std::string& decoded, std::string& problem) {
  auto starts = [&](std::string_view mark) { return raw.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  if (starts("\xFF\xFE\0\0"sv) || starts("\0\0\xFE\xFF"sv)) {
    problem = "it is UTF-32 text; save it as plain text (ASCII or UTF-8) to read it";
    return problem;
  }
  size_t evenNuls = 0, oddNuls = 0;
  for (size_t i = 0; i < raw.size(); ++i)
    if (raw[i] == '\0') ++(i % 2 ? oddNuls : evenNuls);
  const bool bomLittle = starts("\xFF\xFE"sv), bomBig = starts("\xFE\xFF"sv);
  // Without a mark: ASCII in UTF-16 has a NUL in every other byte.
  const bool little = bomLittle || (!bomBig && oddNuls * 3 > raw.size() && evenNuls == 0);
  const bool big = bomBig || (!bomLittle && evenNuls * 3 > raw.size() && oddNuls == 0);
  if (little || big) {
    decoded = fromUtf16(raw.substr(bomLittle || bomBig ? 2 : 0), little);
    return std::string("read as UTF-16 text (") + (little ? "little" : "big") + "-endian)";
  }
  if (evenNuls + oddNuls > 0) {
    problem = "it holds NUL bytes and is no plain text file (another encoding, or not text)";
    return problem;
  }
  if (starts("\xEF\xBB\xBF"sv)) {  // UTF-8's mark, which some editors add
    decoded = std::string(raw.substr(3));
    return "read without the UTF-8 byte order mark at its start";
  }
  return "";
}

std::string location(const std::string& name, size_t line) {
  return name + ":" + std::to_string(line + 1) + ": ";
}

}  // namespace

ReadOutcome parseResultsText(std::string_view raw, const std::string& name) {
  ReadOutcome out;
  std::string decoded;
  std::string_view text = raw;
  if (std::string note = readableText(raw, decoded, out.encodingProblem); !note.empty()) {
    if (!out.encodingProblem.empty()) return out;
    out.warnings.push_back(name + ": " + note);
    text = decoded;
  }
  size_t lfBlocks = 0;
  std::vector<Line> lines = splitLines(text);
  // A run of lines that belong to no block, first and last non-blank line.
  std::optional<size_t> skipFirst;
  size_t skipLast = 0;
  auto flushSkipped = [&]() {
    if (!skipFirst) return;
    size_t count = skipLast - *skipFirst + 1;
    out.warnings.push_back(location(name, *skipFirst) + "skipped " + std::to_string(count) +
                           (count == 1 ? " line" : " lines") + " outside a results block");
    skipFirst.reset();
  };
  auto skip = [&](size_t from, size_t to) {  // lines [from, to)
    for (size_t k = from; k < to; ++k) {
      if (isBlank(lines[k].text)) continue;
      if (!skipFirst) skipFirst = k;
      skipLast = k;
    }
  };
  size_t i = 0;
  while (i < lines.size()) {
    size_t column = lines[i].text.find(kDateLabel);
    if (column != std::string_view::npos) {
      LogBlock block;
      block.file = name;
      size_t next = i;
      std::string reason;
      if (parseBlock(lines, i, column, block, next, reason)) {
        flushSkipped();
        // Text before the label: a console prompt that went to the same
        // redirected output as the block.
        if (column > 0)
          out.warnings.push_back(location(name, i) +
                                 "skipped the text before \"date\" on this line");
        for (int line : block.damagedLines)
          out.warnings.push_back(name + ":" + std::to_string(line) +
                                 ": damaged row left out; the rest of its block is read");
        if (!block.crlf) ++lfBlocks;
        out.blocks.push_back(std::move(block));
        i = next;
        continue;
      }
      flushSkipped();
      out.warnings.push_back(location(name, next < lines.size() ? next : lines.size() - 1) +
                             "damaged block from line " + std::to_string(i + 1) +
                             " skipped: " + reason);
      size_t end = next > i ? next : i + 1;
      skip(i, end);
      // Its lines were reported just now; a new run starts after them.
      skipFirst.reset();
      i = end;
      continue;
    }
    skip(i, i + 1);
    ++i;
  }
  flushSkipped();
  // One note for the file: a converter changes every block alike.
  if (lfBlocks > 0)
    out.warnings.push_back(
        name + ": " + std::to_string(lfBlocks) + (lfBlocks == 1 ? " block has" : " blocks have") +
        " lines ended by LF alone (a redirected output, or a converted file); read as usual");
  return out;
}

bool readWholeFile(const std::string& path, std::string& text, std::string& why) {
  text.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    why = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  bool failed = std::ferror(file) != 0;
  int error = errno;
  std::fclose(file);
  if (failed) {
    why = std::strerror(error);
    return false;
  }
  return true;
}

bool readResultsFile(const std::string& path, ReadOutcome& outcome, std::string& why) {
  std::string text;
  if (!readWholeFile(path, text, why)) return false;
  outcome = parseResultsText(text, path);
  return true;
}

}  // namespace zerath::stats
