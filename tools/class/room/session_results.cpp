/*
 * Turns a session record into text files and a ranking. Answers are paired with the simulated
 * rates in one shared helper, and both the personal block and the error figures are made from
 * those pairs, so they cover the same entries. Storing walks the people in id order, appends each
 * one's block and record line, and appends the summary last, because that needs everyone's figures
 * and blocks. The first failed append ends the work and leaves what was already written.
 */
#include "class/room/session_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "activities/results_block.h"
#include "class/room/names.h"
#include "class/room/person_record.h"
#include "class/room/session_files.h"
#include "class/room/summary_statistics.h"
#include "platform/posix/files.h"

namespace zerath::classroom {

namespace {

// The person's answered entries, in entry order, beside their truths.
std::vector<ResultRow> rows(const SessionRecord& record, const Person& person) {
  std::vector<ResultRow> out;
  for (const auto& [entry, estimate] : person.answers) {
    // An answer to an entry without a recorded truth is dropped, since there is nothing to compare
    // it with; the figures and the block then both ignore it.
    auto truth = record.truths.find(entry);
    if (truth != record.truths.end()) out.push_back({truth->second, estimate});
  }
  return out;
}

std::string padded(const std::string& name, size_t width) {
  // The width is measured with characterCount, not in bytes; a name at or over it is returned
  // uncut and shifts the rest of its row.
  const size_t n = characterCount(name);
  return n >= width ? name : name + std::string(width - n, ' ');
}

std::string figure(const char* format, double v) {
  char text[48];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

}  // namespace

std::string personBlock(const SessionRecord& record, const Person& person) {
  const Options options = record.options.value_or(Options{});
  const Moment start{record.startDate.value_or(Date{}), record.start.value_or(TimeOfDay{})};
  return resultsBlock(options, start, rows(record, person));
}

PersonResult personFigures(const Person& person, const SessionRecord& record) {
  PersonResult result;
  result.name = person.name;
  const ErrorFigures figures = errorFigures(rows(record, person));
  result.answers = figures.rows;
  result.meanError = figures.meanError;
  result.rmsError = figures.rmsError;
  return result;
}

int answeredEntries(const SessionRecord& record) {
  std::set<int> entries;
  for (const Person& p : record.people)
    if (!p.removed)
      for (const auto& [entry, estimate] : p.answers)
        if (record.truths.count(entry) > 0) entries.insert(entry);
  return static_cast<int>(entries.size());
}

// Doubling the answers avoids rounding a halved integer: with 5 entries, 3 answers pass (6 >= 5)
// and 2 do not (4 < 5). The first test keeps people without answers out even when entries is 0.
bool earnsPlace(int answers, int entries) { return answers > 0 && 2 * answers >= entries; }

void rankPeople(std::vector<PersonResult>& people, int entries) {
  // The figure as the summary shows it, so that equal figures are equal.
  const auto shown = [](const PersonResult& p) { return std::lround(p.rmsError * 10); };
  std::stable_sort(people.begin(), people.end(), [&](const PersonResult& a, const PersonResult& b) {
    const bool ra = earnsPlace(a.answers, entries), rb = earnsPlace(b.answers, entries);
    if (ra != rb) return ra;
    if (ra && shown(a) != shown(b)) return shown(a) < shown(b);
    if (!ra && a.answers != b.answers) return a.answers > b.answers;
    return nameKey(a.name) < nameKey(b.name);
  });
  for (size_t i = 0; i < people.size(); ++i) {
    PersonResult& p = people[i];
    if (!earnsPlace(p.answers, entries)) {
      p.place = 0;
      continue;
    }
    // A tie takes the place of the person before, and the next figure takes its own position: 123,
    // 123 and 140 tenths give places 1, 1 and 3.
    p.place = i > 0 && people[i - 1].place > 0 && shown(people[i - 1]) == shown(p)
                  ? people[i - 1].place
                  : static_cast<int>(i) + 1;
  }
}

std::string summaryText(std::vector<PersonResult> people, int entries) {
  // The parameter is a copy, so the order and places set here do not reach the caller's vector.
  rankPeople(people, entries);
  // Rounded up, this is the smallest count earnsPlace accepts: 5 entries give 3, 4 give 2; the max
  // below turns 0 into 1.
  const int least = (entries + 1) / 2;
  std::string text = "Ranked by mean squared error: those who answered at least half of the " +
                     std::to_string(entries) +
                     (entries == 1 ? " test and mark" : " tests and marks") + " (" +
                     std::to_string(std::max(least, 1)) + " or more); the others after them.\r\n";
  text += "place | " + padded("participant", kMaxNameLength) +
          " | answers | mean error | mean squared error\r\n";
  for (const PersonResult& p : people) {
    text += (p.place > 0 ? figure("%5.0f", p.place) : std::string("    -")) + " | " +
            padded(p.name, kMaxNameLength) + " | " + figure("%7.0f", p.answers) + " | ";
    if (p.answers > 0)
      text += figure("%9.1f%%", p.meanError) + " | " + figure("%17.1f%%", p.rmsError);
    else
      text += std::string(9, ' ') + "- | " + std::string(17, ' ') + "-";
    text += "\r\n";
  }
  return text;
}

bool storeSessionResults(const SessionRecord& record, const std::string& folder,
                         std::vector<PersonResult>& stored, std::string& why) {
  std::set<std::string> taken = takenFileNames(folder);
  stored.clear();
  std::vector<PersonFiles> files;
  for (const Person& person : record.people) {
    if (person.removed) continue;
    PersonResult result = personFigures(person, record);
    // The loop variable refers into the vector, so its distance from the start is the person's id;
    // looping over copies would break this and the trainer test below.
    result.id = static_cast<int>(&person - record.people.data());
    // The trainer without answers of their own is no participant.
    if (result.answers == 0 && &person == &record.people.front()) continue;
    // Someone without a counted answer gets no files but is still listed in the summary.
    if (result.answers > 0) {
      result.file = resultsFileName(person.name, taken);
      const std::string block = personBlock(record, person);
      if (!appendToFile(folder + "/" + result.file, block, why)) {
        why = result.file + ": " + why;
        return false;
      }
      files.push_back({person.name, result.file, block, personRecordLine(record, person, block)});
      if (!appendToFile(folder + "/" + kRecordsFile, files.back().record + "\n", why)) {
        why = std::string(kRecordsFile) + ": " + why;
        return false;
      }
    }
    stored.push_back(result);
  }
  if (!appendToFile(folder + "/" + kSummaryFile,
                    summaryText(stored, answeredEntries(record)) + summaryStatistics(files), why)) {
    why = std::string(kSummaryFile) + ": " + why;
    return false;
  }
  return true;
}

}  // namespace zerath::classroom
