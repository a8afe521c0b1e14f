/*
 * Runs one class session in memory and turns it into what each device and the trainer's screen are
 * shown. Joins, removals, entries and answers go through commit(), which writes a journal line and
 * parses that same line into record_, while tokens, messages and phases live only here. A
 * participant's id is the index into both people_ and record_.people, so the two grow together and
 * never lose an element. phase_ decides whether answers are taken and, with entry_, where they go.
 * An entry must be opened before it can be answered, and end() comes last.
 */
#include "class/room/room.h"

#include <cmath>
#include <cstdio>

#include "class/room/estimate.h"
#include "class/room/json_text.h"
#include "class/room/names.h"
#include "class/room/session_results.h"

namespace zerath::classroom {

namespace {

constexpr const char* kNotJoined = "Join first: this device is not known here.";
constexpr const char* kBadEstimate = "An estimate is a number from 0 to below 1000.";
constexpr const char* kRoomFull = "The room is full (200 participants).";
constexpr const char* kSessionOver = "The session has ended.";
constexpr const char* kRemoved = "The trainer has taken you out of the room.";
constexpr const char* kHandedOn = "Your name was handed to another device by the trainer.";

std::string rateText(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", rate);
  return text;
}

// The error of an answer in whole percent, with a true minus sign.
std::string errorText(double estimate, double truth) {
  // An estimate of 1.5 against a rate of 2 gives 100 * -0.5 / 2 = -25, shown with the minus sign.
  // The division relies on truth being above zero, which applyEntry demands of each entry. Errors
  // that round to 0 carry no sign.
  const long percent = std::lround(100 * (estimate - truth) / truth);
  if (percent == 0) return "0 %";
  return (percent < 0 ? "\u2212" : "+") + std::to_string(std::labs(percent)) + " %";
}

const char* phaseName(Phase p) {
  switch (p) {
    case Phase::Watch: return "watch";
    case Phase::Training: return "training";
    case Phase::Answer: return "answer";
    case Phase::Closed: return "closed";
    case Phase::Mark: return "mark";
    case Phase::Ended: return "ended";
  }
  // Reached only by a value outside the enumerators; each named phase returns above.
  return "watch";
}

}  // namespace

// The remainder keeps the hour at two digits: minute 101 gives 100 % 100 = 0 and reads "00:30:00".
std::string markText(int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:30:00", (minute - 1) % 100);
  return text;
}

Room::Room(Journal& journal, std::string trainerName, std::function<std::string()> newToken)
    : journal_(journal), newToken_(std::move(newToken)) {
  // The trainer is participant 0, known by name only: no device holds a token for them.
  commit(joinLine(0, trainerName));
  // A Live without a token holds index 0, so that the first device to join gets index 1 in people_
  // as in record_.people.
  people_.push_back(Live{});
  byName_[nameKey(trainerName)] = 0;
}

// The record changes only by parsing the journal's own line, so a replay of the journal arrives at
// the same record. The result of applyLine is not looked at: callers must pass lines it accepts,
// which is why some check for a known entry first.
void Room::commit(const std::string& line) {
  journal_.append(line);
  applyLine(record_, line);
  changed();
}

// The order of the checks matters: a known token returns at once, so a device can reconnect in a
// full room or after the end. `token` is written only when the join succeeds.
Outcome Room::join(std::string& token, std::string_view rawName) {
  if (byToken_.count(token) > 0) return {};
  if (phase_ == Phase::Ended) return {409, kSessionOver};
  const NameCheck checked = checkName(rawName);
  if (!checked.name) return {400, checked.why};
  const std::string& name = *checked.name;
  auto named = byName_.find(nameKey(name));
  if (named != byName_.end()) {
    const int id = named->second;
    Live& live = people_[static_cast<size_t>(id)];
    // The trainer's token is always empty, as is that of a name handed back, so id 0 needs its own
    // test; without it a device could take over the trainer's seat.
    if (id == 0 || !live.token.empty())
      return {409, "The name " + name + " is taken: choose another."};
    // A name the trainer handed back: this device takes the participant over.
    token = newToken_();
    // Only the token is new: id, name and answers stay, so nothing goes into the journal. The
    // limit on participants is not asked here because joined() went on counting this person.
    live.token = token;
    live.message =
        "This device answers as " + record_.people[static_cast<size_t>(id)].name + " now.";
    byToken_[token] = id;
    changed();
    return {};
  }
  if (static_cast<size_t>(joined()) >= kMaxParticipants) return {503, kRoomFull};
  // Taken from the size of people_, not from joined(), because removed participants keep their
  // slot. With the trainer and two devices, one of them removed, the next id is 3. applyJoin
  // accepts no other number.
  const int id = static_cast<int>(people_.size());
  token = newToken_();
  commit(joinLine(id, name));
  people_.push_back(Live{token, "", {}, "", "", 0});
  byToken_[token] = id;
  byName_[nameKey(name)] = id;
  return {};
}

// Counts participants not removed, including those whose name waits for a new device.
int Room::joined() const {
  int n = 0;
  for (size_t id = 1; id < record_.people.size(); ++id) n += present(id);
  return n;
}

std::vector<std::string> Room::tokens() const {
  std::vector<std::string> out;
  for (const auto& [token, id] : byToken_) out.push_back(token);
  return out;
}

std::vector<std::string> Room::goneTokens() const {
  std::vector<std::string> out;
  for (const auto& [token, why] : goneTokens_) out.push_back(token);
  return out;
}

std::vector<Seat> Room::seats() const {
  std::vector<Seat> out;
  for (size_t id = 1; id < record_.people.size(); ++id) {
    if (!present(id)) continue;
    const Person& p = record_.people[id];
    out.push_back(Seat{static_cast<int>(id), p.name, static_cast<int>(p.answers.size()),
                       people_[id].token.empty()});
  }
  return out;
}

// The person is only flagged in the record, since erasing the element would shift later ids. The
// trainer cannot be removed, as present(0) is false, and a negative id becomes a huge index and is
// refused by the size test.
void Room::remove(int id) {
  const auto i = static_cast<size_t>(id);
  if (i >= people_.size() || !present(i)) return;
  Live& live = people_[i];
  if (!live.token.empty()) {
    // The token is the key for both maps, so it is cleared last. Kept in goneTokens_, it lets
    // stateJson tell the old device why it is out.
    goneTokens_[live.token] = kRemoved;
    byToken_.erase(live.token);
    live.token.clear();
  }
  byName_.erase(nameKey(record_.people[i].name));
  commit(removeLine(id));
}

// The name stays in byName_ with an empty token behind it, which is the state join() looks for
// when it lets a device take over. A second call finds no token and does nothing. No journal line
// is written, so changed() is called directly.
void Room::handBack(int id) {
  const auto i = static_cast<size_t>(id);
  if (i >= people_.size() || !present(i) || people_[i].token.empty()) return;
  Live& live = people_[i];
  goneTokens_[live.token] = kHandedOn;
  byToken_.erase(live.token);
  live.token.clear();
  changed();
}

// The text is checked before the phase, so an unreadable number gets 400 even when nothing is
// open. A second answer to the same entry replaces the first, because applyAnswer assigns it.
Outcome Room::answer(const std::string& token, std::string_view text) {
  auto it = byToken_.find(token);
  if (it == byToken_.end()) return {401, kNotJoined};
  std::optional<double> estimate = parseEstimate(text);
  if (!estimate) return {400, kBadEstimate};
  if (phase_ != Phase::Answer && phase_ != Phase::Mark) {
    // Entries count from 1, so 0 means that none has been opened yet.
    if (entry_ == 0) return {409, "Nothing is open for an answer now."};
    return {409, closedItem() + " is closed: your answer was not taken."};
  }
  commit(answerLine(it->second, entry_, *estimate));
  return {};
}

// Names the item behind entry_. lastWasMark_ is needed because phase_ has already moved on by the
// time a late answer arrives.
std::string Room::closedItem() const {
  if (lastWasMark_) return "Mark " + markText(marks_);
  return "Test " + std::to_string(testNumber_);
}

void Room::settings(const Options& options) { commit(optionsLine(options)); }
void Room::started(const Date& date, const TimeOfDay& time) { commit(startLine(date, time)); }

// endContinuous already sets this phase and line, so the test after it returns without raising the
// version a second time.
void Room::watch() {
  if (phase_ == Phase::Ended) return;
  if (continuousFirst_ != 0) endContinuous(marks_);
  if (phase_ == Phase::Watch && shared_ == "Watch the sky") return;
  phase_ = Phase::Watch;
  shared_ = "Watch the sky";
  changed();
}

// The rate is shown to two decimals at most: 0.456 becomes round(45.6) / 100 = 0.46. Training
// leaves no trace in the journal.
void Room::training(double rate) {
  if (phase_ == Phase::Ended) return;
  phase_ = Phase::Training;
  char text[64];
  std::snprintf(text, sizeof text, "Training: %s meteors per second",
                estimateText(std::round(rate * 100) / 100).c_str());
  shared_ = text;
  changed();
}

// The entry line goes first, since applyAnswer refuses an answer to an entry without a rate.
// commit() has raised the version already, so no further changed() is needed.
void Room::openTest(int number, int entry, double simulated) {
  commit(entryLine(entry, simulated));
  phase_ = Phase::Answer;
  entry_ = entry;
  testNumber_ = number;
  lastWasMark_ = false;
  for (Live& p : people_) {
    p.message.clear();
    p.report.clear();
  }
}

// Stored under id 0 and not bound to a phase, so it may come after the test has closed. An unknown
// entry is dropped here, before a line that would be refused reaches the journal.
void Room::trainerAnswer(int entry, double estimate) {
  if (record_.truths.count(entry) == 0) return;
  commit(answerLine(0, entry, estimate));
}

void Room::meteorsShown(int entry, const TestResult& result) {
  if (record_.truths.count(entry) == 0) return;
  commit(shownLine(entry, result.minute, result.shown, result.nearMark));
}

// entry_ and testNumber_ are left as they are: lineFor needs them to tell the result, and
// reopenTest to go on with the same entry.
void Room::closeTest() {
  if (phase_ != Phase::Answer) return;
  phase_ = Phase::Closed;
  changed();
}

// The entry is the same one, so answers already given still stand and may be replaced.
bool Room::reopenTest() {
  if (phase_ != Phase::Closed || lastWasMark_) return false;
  phase_ = Phase::Answer;
  for (size_t id = 1; id < people_.size(); ++id)
    people_[id].message =
        "The trainer opened the answers of test " + std::to_string(testNumber_) + " again.";
  changed();
  return true;
}

// The rates of all minutes are recorded before the first mark. With firstEntry 4 and three rates
// they become entries 4, 5 and 6. The phase is Watch because nothing can be answered until
// reachMark opens a minute.
void Room::startContinuous(int firstEntry, const std::vector<double>& simulated) {
  for (size_t i = 0; i < simulated.size(); ++i)
    commit(entryLine(firstEntry + static_cast<int>(i), simulated[i]));
  continuousFirst_ = firstEntry;
  marks_ = 0;
  phase_ = Phase::Watch;
  shared_ = "Continuous test: watch the sky";
  for (Live& p : people_) {
    p.message.clear();
    p.report.clear();
  }
  changed();
}

// Repeated or earlier minutes are ignored, so marks only move forward. With a first entry of 4,
// minute 3 opens 4 + 3 - 1 = 6. Moving entry_ also closes the previous mark: an answer from now on
// counts for the new one.
void Room::reachMark(int minute) {
  if (minute <= marks_) return;
  marks_ = minute;
  phase_ = Phase::Mark;
  entry_ = continuousFirst_ + minute - 1;
  lastWasMark_ = true;
  changed();
}

// continuousFirst_ is 0 when no continuous test runs, so a second call does nothing. It is reset
// only after the reports and the count of missing answers, which both compute entries from it.
void Room::endContinuous(int minutes) {
  if (continuousFirst_ == 0) return;
  reportMarks(minutes);
  for (size_t id = 1; id < people_.size(); ++id) {
    if (!present(id)) continue;
    const auto& answers = record_.people[id].answers;
    int missing = 0;
    // Adds 1 for each minute without an answer: with entries 4 to 6 and answers to 4 and 6,
    // missing becomes 1.
    for (int m = 0; m < minutes; ++m) missing += answers.count(continuousFirst_ + m) == 0;
    if (missing == 0) continue;
    people_[id].message =
        missing == 1
            ? std::string("1 minute had no answer and was left out of your results.")
            : std::to_string(missing) + " minutes had no answer and were left out of your results.";
  }
  continuousFirst_ = 0;
  phase_ = Phase::Watch;
  shared_ = "Watch the sky";
  changed();
}

// Each mark's truth with the room's answers, and each device's own line per mark.
void Room::reportMarks(int minutes) {
  lastMarks_.clear();
  ++continuousEnded_;
  for (int m = 1; m <= minutes; ++m) {
    const int entry = continuousFirst_ + m - 1;
    // at() throws for an entry without a rate, so `minutes` must not exceed the number of rates
    // given to startContinuous.
    MarkFigures mark{m, record_.truths.at(entry), {}};
    for (size_t id = 1; id < record_.people.size(); ++id) {
      if (!present(id)) continue;
      auto a = record_.people[id].answers.find(entry);
      std::string line = markText(m) + ": the rate was " + rateText(mark.truth) + ", ";
      if (a == record_.people[id].answers.end()) {
        line += "you gave no answer";
      } else {
        mark.answers.push_back(a->second);
        line +=
            "you said " + estimateText(a->second) + " (" + errorText(a->second, mark.truth) + ")";
      }
      people_[id].report.push_back(line);
    }
    lastMarks_.push_back(mark);
  }
}

// A running test is finished first, so that its marks are reported. Places are worked out before
// the phase becomes Ended, because lineFor shows them from then on.
void Room::end(std::unordered_map<std::string, std::string> blocks) {
  if (continuousFirst_ != 0) endContinuous(marks_);
  if (phase_ == Phase::Answer) closeTest();
  blocks_ = std::move(blocks);
  rankAtEnd();
  commit(endLine());
  phase_ = Phase::Ended;
}

// The id is stored in each result because skipping people and ranking them breaks the link between
// position and id. Removed participants are left out.
std::vector<PersonResult> Room::standings() const {
  std::vector<PersonResult> people;
  for (size_t id = 0; id < record_.people.size(); ++id) {
    if (id > 0 && !present(id)) continue;
    PersonResult r = personFigures(record_.people[id], record_);
    // The trainer without answers of their own is no participant.
    if (id == 0 && r.answers == 0) continue;
    r.id = static_cast<int>(id);
    people.push_back(r);
  }
  rankPeople(people, answeredEntries(record_));
  return people;
}

// Each device's place in the standings, as summary.txt gives them.
void Room::rankAtEnd() {
  const std::vector<PersonResult> people = standings();
  const int entries = answeredEntries(record_);
  int ranked = 0;
  // The trainer counts here when placed: with the trainer and three participants ranked, second
  // place reads "you are placed 2 of 4".
  for (const PersonResult& r : people) ranked += r.place > 0;
  for (const PersonResult& r : people) {
    if (r.id == 0) continue;
    people_[static_cast<size_t>(r.id)].place =
        r.place > 0 ? "you are placed " + std::to_string(r.place) + " of " + std::to_string(ranked)
        : r.answers == 0 ? "you gave no answers"
                         : "with " + std::to_string(r.answers) + " of " + std::to_string(entries) +
                               " answers (fewer than half) you have no place";
  }
}

int Room::answersToCurrent() const {
  int n = 0;
  for (size_t id = 1; id < record_.people.size(); ++id)
    n += present(id) && record_.people[id].answers.count(entry_) > 0;
  return n;
}

// present(0) is false, so the trainer is let through by the id test and appears when they
// answered.
std::vector<double> Room::answersTo(int entry) const {
  std::vector<double> out;
  for (size_t id = 0; id < record_.people.size(); ++id) {
    if (id > 0 && !present(id)) continue;
    auto it = record_.people[id].answers.find(entry);
    if (it != record_.people[id].answers.end()) out.push_back(it->second);
  }
  return out;
}

std::vector<std::string> Room::names() const {
  std::vector<std::string> out;
  for (size_t id = 1; id < record_.people.size(); ++id)
    if (present(id)) out.push_back(record_.people[id].name);
  return out;
}

// Before the first entry opens, entry_ is 0 and everyone present is listed.
std::vector<std::string> Room::notAnswered() const {
  std::vector<std::string> out;
  for (size_t id = 1; id < record_.people.size(); ++id)
    if (present(id) && record_.people[id].answers.count(entry_) == 0)
      out.push_back(record_.people[id].name);
  return out;
}

// Watch and Training show the line common to all; the other phases build theirs from the open or
// last entry and this person's answers.
std::string Room::lineFor(int id) const {
  const auto& answers = record_.people[static_cast<size_t>(id)].answers;
  switch (phase_) {
    case Phase::Answer: return "Test " + std::to_string(testNumber_) + ": your estimate";
    case Phase::Mark:
      return "Continuous test: mark " + markText(marks_) + " \u2014 your estimate now";
    case Phase::Closed: {
      const double truth = record_.truths.at(entry_);
      std::string line = "Test " + std::to_string(testNumber_) + " closed: the rate was " +
                         rateText(truth) + " per second, ";
      auto it = answers.find(entry_);
      if (it == answers.end()) return line + "you gave no answer";
      return line + "you said " + estimateText(it->second) + " (" + errorText(it->second, truth) +
             ")";
    }
    case Phase::Ended: {
      const Live& live = people_[static_cast<size_t>(id)];
      const std::string place = live.place.empty() ? "" : ": " + live.place;
      return blocks_.count(live.token) > 0
                 ? "The session has ended" + place + "; your results are ready"
                 : "The session has ended" + place;
    }
    default: return shared_;
  }
}

// A token without a participant gets version 0 and, if it was taken back, the reason. The answer
// field is filled only while answers are open.
std::string Room::stateJson(const std::string& token) {
  auto it = byToken_.find(token);
  if (it == byToken_.end()) {
    auto gone = goneTokens_.find(token);
    const std::string told =
        gone == goneTokens_.end() ? "" : ",\"message\":" + jsonString(gone->second);
    return std::string("{\"joined\":false,\"phase\":\"") + phaseName(phase_) +
           "\",\"line\":\"Join the room\",\"open\":false,\"answer\":null,\"results\":false" + told +
           ",\"version\":0}";
  }
  const int id = it->second;
  Live& live = people_[static_cast<size_t>(id)];
  const Person& person = record_.people[static_cast<size_t>(id)];
  const bool open = phase_ == Phase::Answer || phase_ == Phase::Mark;
  std::string answer = "null";
  if (open) {
    auto a = person.answers.find(entry_);
    if (a != person.answers.end()) answer = jsonString(estimateText(a->second));
  }
  std::string body = "{\"joined\":true,\"name\":" + jsonString(person.name) + ",\"phase\":\"" +
                     phaseName(phase_) + "\",\"line\":" + jsonString(lineFor(id)) +
                     ",\"open\":" + (open ? "true" : "false") + ",\"answer\":" + answer +
                     ",\"results\":" + (blocks_.count(token) > 0 ? "true" : "false");
  if (!live.message.empty()) body += ",\"message\":" + jsonString(live.message);
  if (!live.report.empty()) {
    body += ",\"marks\":[";
    for (size_t i = 0; i < live.report.size(); ++i)
      body += (i > 0 ? "," : "") + jsonString(live.report[i]);
    body += "]";
  }
  // The version is each participant's own and rises only when the text differs from the last one
  // built, so repeated requests return the same number. The first call always gives 1 or more,
  // since lastShown starts empty.
  if (body != live.lastShown) {
    live.lastShown = body;
    ++live.version;
  }
  return body + ",\"version\":" + std::to_string(live.version) + "}";
}

// Finds nothing until end() has supplied the blocks.
std::optional<std::string> Room::resultsBlock(const std::string& token) const {
  auto it = blocks_.find(token);
  if (it == blocks_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Room::nameOf(const std::string& token) const {
  auto it = byToken_.find(token);
  if (it == byToken_.end()) return std::nullopt;
  return record_.people[static_cast<size_t>(it->second)].name;
}

}  // namespace zerath::classroom
