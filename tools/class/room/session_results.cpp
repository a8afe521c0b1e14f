#include "class/room/session_results.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "activities/results_block.h"
#include "class/room/names.h"
#include "platform/posix/files.h"

namespace zerath::classroom {

namespace {

// The person's answered entries, in entry order, beside their truths.
std::vector<ResultRow> rows(const SessionRecord& record, const Person& person) {
  std::vector<ResultRow> out;
  for (const auto& [entry, estimate] : person.answers) {
    auto truth = record.truths.find(entry);
    if (truth != record.truths.end()) out.push_back({truth->second, estimate});
  }
  return out;
}

std::string padded(const std::string& name, size_t width) {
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

std::string summaryText(std::vector<PersonResult> people) {
  std::stable_sort(people.begin(), people.end(), [](const PersonResult& a, const PersonResult& b) {
    if ((a.answers > 0) != (b.answers > 0)) return a.answers > 0;
    if (a.answers > 0 && a.rmsError != b.rmsError) return a.rmsError < b.rmsError;
    return nameKey(a.name) < nameKey(b.name);
  });
  std::string text =
      padded("participant", kMaxNameLength) + " | answers | mean error | mean squared error\r\n";
  for (const PersonResult& p : people) {
    text += padded(p.name, kMaxNameLength) + " | " + figure("%7.0f", p.answers) + " | ";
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
  std::set<std::string> taken;
  stored.clear();
  for (const Person& person : record.people) {
    PersonResult result = personFigures(person, record);
    // The trainer without answers of their own is no participant.
    if (result.answers == 0 && &person == &record.people.front()) continue;
    if (result.answers > 0) {
      result.file = resultsFileName(person.name, taken);
      if (!appendToFile(folder + "/" + result.file, personBlock(record, person), why)) {
        why = result.file + ": " + why;
        return false;
      }
    }
    stored.push_back(result);
  }
  if (!appendToFile(folder + "/" + kSummaryFile, summaryText(stored), why)) {
    why = std::string(kSummaryFile) + ": " + why;
    return false;
  }
  return true;
}

}  // namespace zerath::classroom
