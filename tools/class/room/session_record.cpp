/*
 * Writes the events of a session as journal lines and reads them back into a SessionRecord. A line
 * is a kind followed by words separated by single blanks, and each builder must write them in the
 * order its reader takes them. applyLine picks the reader by the first word; replayJournal feeds
 * it a whole text line by line. The readers check a complete line before touching the record, so a
 * refused line changes nothing. Order counts between lines too: an answer needs its join and its
 * entry before it.
 */
#include "class/room/session_record.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zerath::classroom {

namespace {

// Every real is written so that reading it back gives the same double.
std::string real(double v) {
  // Seventeen significant digits identify a double exactly: 0.1 is written as 0.10000000000000001.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

std::string whole(long v) { return std::to_string(v); }

// Splits off the next word (up to a blank) from `rest`.
std::string_view word(std::string_view& rest) {
  // From "4 1.5" this returns "4" and leaves "1.5"; without a blank it takes everything and leaves
  // nothing. Two blanks in a row yield an empty word, which the number readers refuse.
  const size_t end = rest.find(' ');
  std::string_view w = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return w;
}

// The word is copied because strtod needs a terminating null, which a string_view does not
// promise. The length limit is the most that real() can write. The whole word must be used up, so
// "1.5x" fails. strtod also reads "nan", so callers that need a range test it themselves.
bool readReal(std::string_view w, double& out) {
  if (w.empty() || w.size() > 39) return false;
  const std::string text(w);
  char* end = nullptr;
  errno = 0;
  out = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size();
}

// Both limits are inclusive. `out` may be overwritten even when the result is false, so it is to
// be used only after success.
bool readWhole(std::string_view w, long low, long high, long& out) {
  if (w.empty() || w.size() > 11) return false;
  const std::string text(w);
  char* end = nullptr;
  errno = 0;
  out = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && end == text.c_str() + text.size() && out >= low && out <= high;
}

bool applyOptions(SessionRecord& record, std::string_view rest) {
  double v[9];
  // Nine values in the order of optionsLine, flags included, all read as reals; a missing or a
  // tenth word refuses the line.
  for (double& x : v)
    if (!readReal(word(rest), x)) return false;
  if (!rest.empty()) return false;
  Options o;
  o.speed = static_cast<int16_t>(v[0]);
  o.r = v[1];
  o.v = static_cast<int16_t>(v[2]);
  o.radx = v[3];
  o.rady = v[4];
  o.dur = v[5];
  o.num_stars = static_cast<int16_t>(v[6]);
  o.beep = v[7] != 0;
  o.show_clock = v[8] != 0;
  record.options = o;
  return true;
}

bool applyStart(SessionRecord& record, std::string_view rest) {
  long y = 0, mo = 0, d = 0, h = 0, m = 0, s = 0;
  // The || chain runs from left to right, and that order assigns the words to year, month, day,
  // hour, minute and second. The day is checked against 31 whatever the month.
  if (!readWhole(word(rest), 1, 9999, y) || !readWhole(word(rest), 1, 12, mo) ||
      !readWhole(word(rest), 1, 31, d) || !readWhole(word(rest), 0, 23, h) ||
      !readWhole(word(rest), 0, 59, m) || !readWhole(word(rest), 0, 59, s) || !rest.empty())
    return false;
  record.startDate = Date{static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d)};
  record.start =
      TimeOfDay{static_cast<int16_t>(h), static_cast<int16_t>(m), static_cast<int16_t>(s), 0};
  return true;
}

// Ids are handed out in order, so a join names the next one.
bool applyJoin(SessionRecord& record, std::string_view rest) {
  long id = 0;
  // What follows the id is the name as a whole, so it may contain blanks but not be empty.
  if (!readWhole(word(rest), 0, 100000, id) || rest.empty()) return false;
  if (static_cast<size_t>(id) != record.people.size()) return false;
  record.people.push_back(Person{std::string(rest), {}});
  return true;
}

bool applyEntry(SessionRecord& record, std::string_view rest) {
  long entry = 0;
  double simulated = 0;
  // The rate must be above zero because errors are later given as a share of it. Written as a
  // negation, the test also refuses a NaN.
  if (!readWhole(word(rest), 1, 100000, entry) || !readReal(word(rest), simulated) ||
      !rest.empty() || !(simulated > 0))
    return false;
  record.truths[static_cast<int>(entry)] = simulated;
  return true;
}

bool applyAnswer(SessionRecord& record, std::string_view rest) {
  long id = 0, entry = 0;
  double estimate = 0;
  if (!readWhole(word(rest), 0, 100000, id) || !readWhole(word(rest), 1, 100000, entry) ||
      !readReal(word(rest), estimate) || !rest.empty())
    return false;
  // The person and the entry must be known already. A later answer to the same entry replaces the
  // earlier one.
  if (static_cast<size_t>(id) >= record.people.size() ||
      record.truths.count(static_cast<int>(entry)) == 0)
    return false;
  if (!(estimate >= 0 && estimate < 1000)) return false;
  record.people[static_cast<size_t>(id)].answers[static_cast<int>(entry)] = estimate;
  return true;
}

// `rest` is taken by reference, so a second call goes on with the word after the first group of
// four.
bool readShown(std::string_view& rest, MeteorsShown& s) {
  long shower = 0, sporadic = 0, bright = 0;
  if (!readReal(word(rest), s.seconds) || !readWhole(word(rest), 0, 100000000, shower) ||
      !readWhole(word(rest), 0, 100000000, sporadic) ||
      !readWhole(word(rest), 0, 100000000, bright) || !(s.seconds >= 0))
    return false;
  s.shower = static_cast<int>(shower);
  s.sporadic = static_cast<int>(sporadic);
  s.bright = static_cast<int>(bright);
  return true;
}

bool applyShown(SessionRecord& record, std::string_view rest) {
  long entry = 0, minute = 0;
  SessionRecord::Shown s;
  if (!readWhole(word(rest), 1, 100000, entry) || !readWhole(word(rest), 0, 59, minute) ||
      !readShown(rest, s.shown) || !readShown(rest, s.nearMark) || !rest.empty())
    return false;
  // Counts are accepted only for an entry whose rate is already recorded.
  if (record.truths.count(static_cast<int>(entry)) == 0) return false;
  s.minute = static_cast<int>(minute);
  record.shown[static_cast<int>(entry)] = s;
  return true;
}

std::string shownWords(const MeteorsShown& s) {
  return real(s.seconds) + " " + whole(s.shower) + " " + whole(s.sporadic) + " " + whole(s.bright);
}

bool applyRemove(SessionRecord& record, std::string_view rest) {
  long id = 0;
  // The lower limit of 1 keeps the trainer, id 0, from being removed. The person is only flagged,
  // so that later ids still match their index.
  if (!readWhole(word(rest), 1, 100000, id) || !rest.empty()) return false;
  if (static_cast<size_t>(id) >= record.people.size()) return false;
  record.people[static_cast<size_t>(id)].removed = true;
  return true;
}

}  // namespace

std::string shownLine(int entry, int minute, const MeteorsShown& shown,
                      const MeteorsShown& nearMark) {
  return "shown " + whole(entry) + " " + whole(minute) + " " + shownWords(shown) + " " +
         shownWords(nearMark);
}

// The order must stay that of applyOptions, which knows the values by position alone.
std::string optionsLine(const Options& o) {
  return "options " + real(o.speed) + " " + real(o.r) + " " + real(o.v) + " " + real(o.radx) + " " +
         real(o.rady) + " " + real(o.dur) + " " + real(o.num_stars) + " " + (o.beep ? "1" : "0") +
         " " + (o.show_clock ? "1" : "0");
}

std::string startLine(const Date& d, const TimeOfDay& t) {
  return "start " + whole(d.year) + " " + whole(d.month) + " " + whole(d.day) + " " +
         whole(t.hour) + " " + whole(t.minute) + " " + whole(t.second);
}

// The name comes last because it may hold blanks. It must hold no line end, which would split the
// line in two on replay.
std::string joinLine(int id, std::string_view name) {
  return "join " + whole(id) + " " + std::string(name);
}

std::string entryLine(int entry, double simulated) {
  return "entry " + whole(entry) + " " + real(simulated);
}

std::string answerLine(int id, int entry, double estimate) {
  return "answer " + whole(id) + " " + whole(entry) + " " + real(estimate);
}

std::string removeLine(int id) { return "remove " + whole(id); }

std::string endLine() { return "end"; }

// The kind is cut from `rest` while `line` stays whole for the comparison with the header at the
// end.
bool applyLine(SessionRecord& record, std::string_view line) {
  std::string_view rest = line;
  const std::string_view kind = word(rest);
  if (kind == "options") return applyOptions(record, rest);
  if (kind == "start") return applyStart(record, rest);
  if (kind == "join") return applyJoin(record, rest);
  if (kind == "entry") return applyEntry(record, rest);
  if (kind == "answer") return applyAnswer(record, rest);
  if (kind == "shown") return applyShown(record, rest);
  if (kind == "remove") return applyRemove(record, rest);
  if (kind == "end" && rest.empty()) {
    record.ended = true;
    return true;
  }
  // The header line is accepted without changing the record; any other unknown kind is refused.
  return line == kJournalHeader;
}

// A refused line is counted and skipped, and reading goes on. Of three lines where the second is
// unreadable and the third lacks its line end, the first is applied and unreadable is 2. A lost
// join costs more, since the ids of later joins no longer match the next index.
SessionRecord replayJournal(std::string_view text, int& unreadable) {
  SessionRecord record;
  unreadable = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    // A last line without its line end was cut short: it is not taken.
    if (end == std::string_view::npos) {
      ++unreadable;
      break;
    }
    if (!applyLine(record, text.substr(0, end))) ++unreadable;
    text.remove_prefix(end + 1);
  }
  return record;
}

}  // namespace zerath::classroom
