// The detailed records read back and paired with their blocks: the exact
// values typed replace the block's rounded ones, an edited block is still
// paired by its date and time, and a line that is no record is named.
#include "stats/session_records.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/digest.h"
#include "stats/page_report.h"
#include "stats_fixtures.h"

namespace zerath::stats {
namespace {

using test_support::exampleBlock;

// A record of the example block: its three estimates as typed, each
// watched 10 s.
std::string recordOf(const std::string& block, const std::string& firstTyped) {
  const char* estimate =
      "{\"entry\":%d,\"test\":\"single\",\"typed\":\"%s\",\"estimated\":%s,\"simulated\":%s,"
      "\"shown\":{\"seconds\":10,\"shower\":%d,\"sporadic\":0,\"bright\":0}}";
  struct Row {
    const char* typed;
    const char* simulated;
    int shower;
  };
  const Row rows[] = {{firstTyped.c_str(), "12.345", 118}, {"4", "3.21", 30}, {"35", "41.87", 430}};
  std::string line =
      "{\"record\":\"zerath session record 1\",\"block\":{\"date\":\"2026/3/9\","
      "\"time\":\"9:4:7\",\"digest\":\"" +
      textDigest(block) + "\"},\"speed\":1,\"estimates\":[";
  for (int i = 0; i < 3; ++i) {
    char text[400];
    std::snprintf(text, sizeof text, estimate, i + 1, rows[i].typed, rows[i].typed,
                  rows[i].simulated, rows[i].shower);
    line += (i ? "," : "") + std::string(text);
  }
  return line + "]}\n";
}

TEST(SessionRecords, TheTypedValueAndTheMeteorsShownReplaceTheBlocksRounding) {
  std::string block = exampleBlock();
  // The block rounds an estimate of 0.04 to 0.0.
  block.replace(block.find("   10.0    |   -19.0%"), 21, "    0.0    |   -99.7%");
  const Analysis a = analyseTexts({{"r.txt", block}, {"sessions.jsonl", recordOf(block, "0.04")}});
  ASSERT_EQ(a.blocks.size(), 1u);
  EXPECT_TRUE(a.blocks[0].paired);
  ASSERT_EQ(a.observations.size(), 3u);
  EXPECT_EQ(a.observations[0].estimated, 0.04);
  EXPECT_EQ(a.observations[0].drawn, 12.345);
  EXPECT_TRUE(a.observations[0].counted);
  EXPECT_DOUBLE_EQ(a.observations[0].shownRate(), 11.8);
  EXPECT_EQ(a.calibration.zeros, 0);
  std::ostringstream words;
  printCalibration(words, a);
  EXPECT_EQ(words.str().find("of 0 left out"), std::string::npos) << words.str();
  EXPECT_NE(words.str().find("against the rate shown (meteors shown / time shown, 3 estimates)"),
            std::string::npos)
      << words.str();
  // Without the record the block's 0.0 is all there is.
  EXPECT_EQ(analyseTexts({{"r.txt", block}}).calibration.zeros, 1);
}

TEST(SessionRecords, AnEditedBlockIsPairedByItsDateAndTimeAndItsRowsByPosition) {
  const std::string written = exampleBlock();
  std::string damaged = written;
  damaged.replace(damaged.find("    3.2"), 7, "    x.2");
  std::vector<LogBlock> blocks = parseResultsText(damaged, "r.txt").blocks;
  RecordsOutcome records = parseRecordsText(
      "not json\n" + recordOf(written, "10") + "{\"record\":\"other\"}\n", "s.jsonl");
  ASSERT_EQ(records.records.size(), 1u);
  EXPECT_EQ(records.warnings,
            (std::vector<std::string>{"s.jsonl:1: not a detailed record, skipped",
                                      "s.jsonl:3: not a detailed record, skipped"}));
  const std::vector<std::string> notes = pairRecords(blocks, records.records);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("paired by its date and time"), std::string::npos) << notes[0];
  ASSERT_TRUE(blocks[0].paired);
  ASSERT_EQ(blocks[0].rows.size(), 2u);
  EXPECT_EQ(blocks[0].rows[0].recorded->simulated, 12.345);
  EXPECT_EQ(blocks[0].rows[1].recorded->simulated, 41.87);  // the third row's, not the second's
  // A record of other rows names no block.
  std::vector<LogBlock> other = parseResultsText(exampleBlock("2026/3/9  9:4:8"), "r.txt").blocks;
  EXPECT_TRUE(pairRecords(other, records.records).empty());
  EXPECT_FALSE(other[0].paired);
}

}  // namespace
}  // namespace zerath::stats
