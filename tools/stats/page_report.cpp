/*
 * Builds the page's JSON report from the texts of results files and records. analyseTexts sorts
 * each text by its content into blocks or records, joins the two and runs the analysis;
 * pageReportJson then writes that analysis out, one blockJson per block, followed by the
 * calibration. The prose parts come from the summary's own print functions, captured in string
 * streams, so the page and the summary share their wording.
 */
#include "stats/page_report.h"

#include <cstdio>
#include <sstream>

#include "core/json_text.h"
#include "stats/session_records.h"

namespace zerath::stats {

namespace {

// One decimal, as the block prints its numbers.
std::string printed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// index is the block's place in analysis.blocks and also tells printShownAndNoise which block to
// describe. File name, parameters and prose go through jsonString because they can hold quotes or
// line breaks.
std::string blockJson(const Analysis& analysis, size_t index) {
  const LogBlock& block = analysis.blocks[index];
  const LogDateTime& w = block.when;
  std::string out = "{\"file\":";
  out += jsonString(block.file);
  out += ",\"line\":";
  out += std::to_string(block.line);
  out += ",\"when\":[";
  const int when[] = {w.year, w.month, w.day, w.hour, w.minute, w.second};
  for (size_t k = 0; k < 6; ++k) {
    if (k) out += ',';
    out += std::to_string(when[k]);
  }
  out += "],\"parameters\":";
  out += jsonString(block.parameters);
  out += ",\"rows\":[";
  for (size_t k = 0; k < block.rows.size(); ++k) {
    const LogRow& row = block.rows[k];
    out += k ? ",[" : "[";
    // Numbers are written without quotes and keep their decimal, so 2 becomes 2.0.
    out += printed(row.simulated);
    out += ',';
    out += printed(row.estimated);
    out += ',';
    out += printed(row.percent);
    out += ']';
  }
  out += "],\"mean\":";
  out += printed(block.printedMean);
  out += ",\"rms\":";
  out += printed(block.printedRms);
  // The summary's own lines on what was shown and on the noise floor.
  std::ostringstream words;
  printShownAndNoise(words, analysis, index);
  out += ",\"shown\":";
  out += jsonString(words.str());
  out += '}';
  return out;
}

}  // namespace

// The kind of a file is judged by its text, not its name.
Analysis analyseTexts(const std::vector<NamedText>& files) {
  std::vector<LogBlock> blocks;
  std::vector<SessionRecord> records;
  for (const NamedText& file : files) {
    if (looksLikeRecords(file.text)) {
      for (SessionRecord& r : parseRecordsText(file.text, file.name).records)
        records.push_back(std::move(r));
      continue;
    }
    for (LogBlock& block : parseResultsText(file.text, file.name).blocks)
      blocks.push_back(std::move(block));
  }
  // Pairing waits until every text is read, so a records file may come before or after the results
  // it belongs to. It must also precede analyse, which takes the blocks over.
  pairRecords(blocks, records);
  return analyse(std::move(blocks));
}

std::string pageReportJson(const Analysis& analysis) {
  std::string out = "{\"blocks\":[";
  for (size_t i = 0; i < analysis.blocks.size(); ++i) {
    if (i) out += ",";
    out += blockJson(analysis, i);
  }
  std::ostringstream words;
  // Without blocks the calibration is an empty string, but the member is still there for the
  // script.
  if (!analysis.blocks.empty()) printCalibration(words, analysis);
  out += "],\"calibration\":";
  out += jsonString(words.str());
  out += '}';
  return out;
}

}  // namespace zerath::stats
