/*
 * Turns JSON lines into session records and hands their estimates to the blocks read from results
 * files. A line becomes a record only when its format name and each of its estimates hold up;
 * otherwise it ends as a warning. Pairing looks a block up by digest, falls back to date, time and
 * row count, and copies estimates into the rows by table position. That copy relies on a record
 * having as many estimates as the table had rows, so both ways of matching check it.
 */
#include "stats/session_records.h"

#include <map>

#include "stats/json_value.h"

namespace zerath::stats {

namespace {

constexpr std::string_view kFormat = "zerath session record 1";

// A missing object or number counts as zero, so an estimate without near_mark gets a window of
// zeros instead of being refused.
ShownCount shownFrom(const JsonValue* v) {
  ShownCount c;
  if (!v) return c;
  c.seconds = v->numberAt("seconds").value_or(0);
  c.shower = static_cast<int>(v->numberAt("shower").value_or(0));
  c.sporadic = static_cast<int>(v->numberAt("sporadic").value_or(0));
  c.bright = static_cast<int>(v->numberAt("bright").value_or(0));
  return c;
}

bool estimateFrom(const JsonValue& v, RecordedEstimate& e) {
  auto typed = v.textAt("typed");
  auto estimated = v.numberAt("estimated");
  auto simulated = v.numberAt("simulated");
  // These four must be present; minute and near_mark may be missing and then stay zero.
  if (!typed || !estimated || !simulated || !v.find("shown")) return false;
  e.typed = *typed;
  e.estimated = *estimated;
  e.simulated = *simulated;
  e.minute = static_cast<int>(v.numberAt("minute").value_or(0));
  e.shown = shownFrom(v.find("shown"));
  e.nearMark = shownFrom(v.find("near_mark"));
  return true;
}

bool recordFrom(const JsonValue& v, SessionRecord& r) {
  if (v.textAt("record") != std::string(kFormat)) return false;
  const JsonValue* block = v.find("block");
  const JsonValue* estimates = v.find("estimates");
  if (!block || !estimates || estimates->kind != JsonValue::Kind::Array) return false;
  r.date = block->textAt("date").value_or("");
  r.time = block->textAt("time").value_or("");
  r.digest = block->textAt("digest").value_or("");
  for (const JsonValue& item : estimates->items) {
    RecordedEstimate e;
    // One bad estimate refuses the whole record: leaving it out would shift the later ones away
    // from their table positions.
    if (!estimateFrom(item, e)) return false;
    r.estimates.push_back(e);
  }
  return true;
}

}  // namespace

bool looksLikeRecords(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '{';
}

RecordsOutcome parseRecordsText(std::string_view text, const std::string& name) {
  RecordsOutcome out;
  size_t start = 0;
  for (int line = 1; start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    if (piece.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    SessionRecord record;
    record.source = name + ":" + std::to_string(line);
    std::optional<JsonValue> value = parseJson(piece);
    if (!value || !recordFrom(*value, record)) {
      out.warnings.push_back(record.source + ": not a detailed record, skipped");
      continue;
    }
    out.records.push_back(std::move(record));
  }
  return out;
}

std::vector<std::string> pairRecords(std::vector<LogBlock>& blocks,
                                     const std::vector<SessionRecord>& records) {
  std::vector<std::string> notes;
  std::map<std::string, const SessionRecord*> byDigest;
  // emplace keeps the first record of a digest; the map points into records rather than copying
  // them.
  for (const SessionRecord& r : records) byDigest.emplace(r.digest, &r);
  for (LogBlock& block : blocks) {
    const SessionRecord* found = nullptr;
    if (auto it = byDigest.find(block.digest); it != byDigest.end()) found = it->second;
    // A digest match with another number of estimates is dropped, since a row's position could
    // then index past the end.
    if (found && found->estimates.size() != static_cast<size_t>(block.tableRows)) found = nullptr;
    if (!found) {
      // The block may have been edited (a damaged row, a changed line):
      // its date, time and number of rows still name it.
      for (const SessionRecord& r : records)
        if (r.date == block.dateText && r.time == block.timeText &&
            r.estimates.size() == static_cast<size_t>(block.tableRows)) {
          found = &r;
          notes.push_back(block.file + ":" + std::to_string(block.line) +
                          ": the block differs from the one its record " + r.source +
                          " was written for; paired by its date and time");
          break;
        }
    }
    if (!found) continue;
    // Positions count damaged rows: with three table rows and the middle one damaged, the rows
    // left have positions 0 and 2 and take estimates 0 and 2.
    for (LogRow& row : block.rows)
      row.recorded = found->estimates[static_cast<size_t>(row.position)];
    block.paired = true;
  }
  return notes;
}

}  // namespace zerath::stats
