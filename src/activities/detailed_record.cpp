/*
 * Turns a results block and the estimates in memory into one line of JSON and hands it to the file
 * layer. Date, time and parameters are read back out of the block's text by the labels in
 * results_layout, so they depend on that layout; the figures come from the TestResult entries.
 */
#include "activities/detailed_record.h"

#include <algorithm>

#include "activities/results_layout.h"
#include "core/digest.h"
#include "core/json_text.h"

namespace zerath {

namespace {

using namespace results_layout;

// Without a line end, find gives npos and min cuts it to the size, so the whole text comes back.
std::string_view firstLine(std::string_view text) {
  return text.substr(0, std::min(text.find(kLineEnd), text.size()));
}

// The block's date and time as its first line writes them.
void blockWhen(std::string_view block, std::string& date, std::string& time) {
  std::string_view line = firstLine(block);
  // Without the label both strings stay as the caller passed them, here empty.
  if (line.substr(0, kDateLabel.size()) != kDateLabel) return;
  line.remove_prefix(kDateLabel.size());
  const size_t gap = line.find(kDateTimeGap);
  date = std::string(line.substr(0, gap));
  // With no gap the whole rest of the line has become the date, and the time stays empty.
  if (gap != std::string_view::npos) time = std::string(line.substr(gap + kDateTimeGap.size()));
}

std::string blockParameters(std::string_view block) {
  const size_t end = block.find(kLineEnd);
  if (end == std::string_view::npos) return "";
  std::string_view line = firstLine(block.substr(end + kLineEnd.size()));
  // A second line without the label is kept whole rather than dropped.
  if (line.substr(0, kParametersLabel.size()) == kParametersLabel)
    line.remove_prefix(kParametersLabel.size());
  return std::string(line);
}

std::string shownJson(const MeteorsShown& s) {
  return "{\"seconds\":" + jsonNumber(s.seconds) + ",\"shower\":" + std::to_string(s.shower) +
         ",\"sporadic\":" + std::to_string(s.sporadic) + ",\"bright\":" + std::to_string(s.bright) +
         "}";
}

// A minute above 0 marks an entry of a continuous test; only those get a minute and the near_mark
// counts.
std::string estimateJson(int entry, const TestResult& r) {
  std::string out = "{\"entry\":" + std::to_string(entry);
  out += r.minute > 0 ? ",\"test\":\"continuous\",\"minute\":" + std::to_string(r.minute)
                      : std::string(",\"test\":\"single\"");
  // An estimate that came as a number alone is kept as its shortest text.
  out += ",\"typed\":" + jsonString(r.typed.empty() ? jsonNumber(r.estimated) : r.typed);
  out += ",\"estimated\":" + jsonNumber(r.estimated);
  out += ",\"simulated\":" + jsonNumber(r.simulated);
  out += ",\"shown\":" + shownJson(r.shown);
  if (r.minute > 0) out += ",\"near_mark\":" + shownJson(r.nearMark);
  return out + "}";
}

}  // namespace

std::string detailedRecordLine(const World& world, std::string_view block) {
  return detailedRecordLine(world.options.speed, world.results, world.testCount, block);
}

std::string detailedRecordLine(int speed, const std::vector<TestResult>& results, int count,
                               std::string_view block) {
  std::string date, time;
  blockWhen(block, date, time);
  std::string out = "{\"record\":" + jsonString(kRecordFormat);
  out += ",\"block\":{\"date\":" + jsonString(date) + ",\"time\":" + jsonString(time) +
         ",\"digest\":" + jsonString(textDigest(block)) + "}";
  out += ",\"speed\":" + std::to_string(speed);
  out += ",\"parameters\":" + jsonString(blockParameters(block));
  out += ",\"mark_window_seconds\":" + jsonNumber(kMarkWindowSeconds);
  out += ",\"estimates\":[";
  // A negative count becomes 0, and one beyond the vector is cut to its size.
  const size_t n = std::min(results.size(), static_cast<size_t>(std::max(0, count)));
  bool first = true;
  for (size_t i = 0; i < n; ++i) {
    // Skipped entries leave gaps in the numbering: with 1 and 3 complete, the record holds entries
    // 1 and 3. The comma therefore hangs on first, not on i.
    if (!results[i].complete) continue;
    if (!first) out += ',';
    first = false;
    out += estimateJson(static_cast<int>(i) + 1, results[i]);
  }
  return out + "]}";
}

void appendDetailedRecord(World& world, std::string_view block) {
  const std::string file = world.platform.store.recordFile();
  if (file.empty()) return;
  std::string why;
  // The line end is added here, which keeps each record on its own line.
  if (!world.platform.files.appendRecord(file, detailedRecordLine(world, block) + "\n", why))
    world.platform.console.writeLine("Cannot write the detailed record to " + file + ": " + why);
}

}  // namespace zerath
