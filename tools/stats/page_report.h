#pragma once
// What the page shows of the results files stored in the browser: every
// block with its table, and the calibration over all of them in the words
// of the summary, as one JSON text for the page's script.
#include <string>
#include <vector>

#include "stats/report.h"

namespace zerath::stats {

struct NamedText {
  std::string name;
  std::string text;
};

// The blocks of all the texts, in the order given, analysed together; the
// texts of detailed records (sessions.jsonl) are paired with their blocks.
Analysis analyseTexts(const std::vector<NamedText>& files);

// {"blocks": [{"file", "line", "when": [Y, Mo, D, h, mi, s], "parameters",
//   "rows": [[simulated, estimated, percent], ...], "mean", "rms",
//   "shown": the summary's lines on the rate shown and the noise floor}, ...],
//  "calibration": the summary's lines over all blocks}
// The numbers as the block prints them; texts are passed through as bytes
// (the page reads them as UTF-8, in which it gave the names).
std::string pageReportJson(const Analysis& analysis);

}  // namespace zerath::stats
