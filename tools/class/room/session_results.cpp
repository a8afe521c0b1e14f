#include "class/room/session_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "activities/results_log.h"
#include "class/room/names.h"
#include "class/room/session_files.h"
#include "engine/world.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/memory_devices.h"
#include "platform/headless/virtual_clock.h"
#include "platform/posix/files.h"

namespace zerath::classroom {

namespace {

// The program's results log writes from a World; this one holds nothing
// but what the block shows, on devices that are never used.
class NoKeys : public Keyboard {
 public:
  bool keyPressed() override { return false; }
  int readKey() override { return kKeyEscape; }
};

struct BlockWorld {
  Raster raster;
  HeadlessDisplay display{"", {}};
  NoKeys keyboard;
  VirtualClock clock;
  SilentSpeaker speaker;
  StringConsole console;
  Observer observer;
  Platform platform{raster, display, keyboard, clock, speaker, console, observer};
  World world{platform};
};

std::vector<TestResult> rows(const SessionRecord& record, const Person& person) {
  std::vector<TestResult> out;
  for (const auto& [entry, estimate] : person.answers) {
    auto truth = record.truths.find(entry);
    if (truth == record.truths.end()) continue;
    TestResult r;
    r.simulated = truth->second;
    r.estimated = estimate;
    r.relative_error = (estimate - r.simulated) / r.simulated;
    r.complete = true;
    out.push_back(r);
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
  auto scratch = std::make_unique<BlockWorld>();
  World& world = scratch->world;
  if (record.options) world.options = *record.options;
  if (record.start) world.startTime = *record.start;
  if (record.startDate) world.startDate = *record.startDate;
  world.results = rows(record, person);
  world.testCount = static_cast<int16_t>(world.results.size());
  return formatResultsBlock(world);
}

PersonResult personFigures(const Person& person, const SessionRecord& record) {
  PersonResult result;
  result.name = person.name;
  double sum = 0, squares = 0;
  for (const TestResult& r : rows(record, person)) {
    sum += r.relative_error;
    squares += r.relative_error * r.relative_error;
    ++result.answers;
  }
  if (result.answers > 0) {
    result.meanError = 100 * sum / result.answers;
    result.rmsError = 100 * std::sqrt(squares / result.answers);
  }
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
    p.place = i > 0 && people[i - 1].place > 0 && shown(people[i - 1]) == shown(p)
                  ? people[i - 1].place
                  : static_cast<int>(i) + 1;
  }
}

std::string summaryText(std::vector<PersonResult> people, int entries) {
  rankPeople(people, entries);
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
  for (const Person& person : record.people) {
    if (person.removed) continue;
    PersonResult result = personFigures(person, record);
    result.id = static_cast<int>(&person - record.people.data());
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
  if (!appendToFile(folder + "/" + kSummaryFile, summaryText(stored, answeredEntries(record)),
                    why)) {
    why = std::string(kSummaryFile) + ": " + why;
    return false;
  }
  return true;
}

}  // namespace zerath::classroom
