/*
 * Builds a participant's record line by matching their answers, entry by entry, with the session's
 * true rates and what was shown, then passing the results to detailedRecordLine.
 */
#include "class/room/person_record.h"

#include "activities/detailed_record.h"

namespace zerath::classroom {

std::vector<TestResult> personResults(const SessionRecord& record, const Person& person) {
  std::vector<TestResult> out;
  for (const auto& [entry, estimate] : person.answers) {
    auto truth = record.truths.find(entry);
    // An answer without a known rate is left out, so there can be fewer results than answers.
    if (truth == record.truths.end()) continue;
    TestResult r;
    r.simulated = truth->second;
    r.estimated = estimate;
    // Signed, positive for an estimate above a positive rate; the rate must not be zero.
    r.relative_error = (estimate - r.simulated) / r.simulated;
    r.complete = true;
    // Without a shown entry these fields keep TestResult's defaults.
    if (auto shown = record.shown.find(entry); shown != record.shown.end()) {
      r.minute = shown->second.minute;
      r.shown = shown->second.shown;
      r.nearMark = shown->second.nearMark;
    }
    out.push_back(r);
  }
  return out;
}

std::string personRecordLine(const SessionRecord& record, const Person& person,
                             std::string_view block) {
  const std::vector<TestResult> results = personResults(record, person);
  const int speed = record.options ? record.options->speed : 1;
  return detailedRecordLine(speed, results, static_cast<int>(results.size()), block);
}

}  // namespace zerath::classroom
