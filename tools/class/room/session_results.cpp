#include "class/room/session_results.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include "activities/results_log.h"
#include "class/room/names.h"
#include "class/room/person_record.h"
#include "class/room/summary_statistics.h"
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
  std::vector<PersonFiles> files;
  for (const Person& person : record.people) {
    PersonResult result = personFigures(person, record);
    // The trainer without answers of their own is no participant.
    if (result.answers == 0 && &person == &record.people.front()) continue;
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
  if (!appendToFile(folder + "/" + kSummaryFile, summaryText(stored) + summaryStatistics(files),
                    why)) {
    why = std::string(kSummaryFile) + ": " + why;
    return false;
  }
  return true;
}

}  // namespace zerath::classroom
