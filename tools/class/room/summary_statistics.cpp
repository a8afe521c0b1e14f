/*
 * Runs each participant's block and record line through the zerath-stats analysis in memory and
 * joins the printed calibrations, with their line ends turned to CR LF.
 */
#include "class/room/summary_statistics.h"

#include <sstream>

#include "stats/page_report.h"

namespace zerath::classroom {

namespace {

std::string withCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

std::string summaryStatistics(const std::vector<PersonFiles>& people) {
  std::string text;
  for (const PersonFiles& p : people) {
    const stats::Analysis analysis =
        stats::analyseTexts({{p.file, p.block}, {"sessions.jsonl", p.record + "\n"}});
    // Without a block in the analysis there is nothing to print, so the person gets no section.
    if (analysis.blocks.empty()) continue;
    std::ostringstream words;
    stats::printPersonalCalibration(words, analysis);
    text += "\r\n" + p.name + " (" + p.file + "), as zerath-stats reads it:\r\n" +
            withCrLf(words.str());
  }
  return text;
}

}  // namespace zerath::classroom
