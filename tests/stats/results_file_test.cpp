/*
 * Feeds text to parseResultsText and checks the blocks, warnings and encoding notes that come
 * back. The example block is the common starting point: tests edit a copy, put other text around
 * it or re-encode it, and expect the parser to keep what can still be read and to name the rest.
 * Digests are compared between two parses and never spelt out. The last test closes the loop by
 * writing blocks with resultsBlock, parsing them and comparing them with the unrounded values.
 */
#include "stats/results_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "activities/activities.h"
#include "activities/results_block.h"
#include "stats/block_stats.h"
#include "stats_fixtures.h"

namespace zerath::stats {
namespace {

using test_support::exampleBlock;
using test_support::withoutCarriageReturns;

TEST(ResultsFile, ExampleBlockParsesBackToItsValues) {
  ReadOutcome out = parseResultsText(exampleBlock(), "r.txt");
  ASSERT_EQ(out.blocks.size(), 1u);
  EXPECT_TRUE(out.warnings.empty());
  const LogBlock& b = out.blocks[0];
  EXPECT_EQ(b.file, "r.txt");
  EXPECT_EQ(b.line, 1);
  EXPECT_EQ(b.when, (LogDateTime{2026, 3, 9, 9, 4, 7}));
  EXPECT_EQ(b.parameters, "-s 1 -r 2.0 -v 50 -rp -50 50 -pt 3 -st 300");
  EXPECT_EQ(b.speed, 1);
  EXPECT_TRUE(b.crlf);
  ASSERT_EQ(b.rows.size(), 3u);
  const double expected[3][3] = {{12.3, 10.0, -19.0}, {3.2, 4.0, 24.6}, {41.9, 35.0, -16.4}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(b.rows[i].simulated, expected[i][0]);
    EXPECT_DOUBLE_EQ(b.rows[i].estimated, expected[i][1]);
    EXPECT_DOUBLE_EQ(b.rows[i].percent, expected[i][2]);
    EXPECT_EQ(b.rows[i].line, 6 + i);
  }
  // The summary agrees with the rows: (-19.0 + 24.6 - 16.4) / 3 = -3.6, and the root of their mean
  // square is 20.3.
  EXPECT_DOUBLE_EQ(b.printedMean, -3.6);
  EXPECT_DOUBLE_EQ(b.printedRms, 20.3);
}

TEST(ResultsFile, BlocksWithForeignTextBetweenThemAreReadAndTheTextNamed) {
  std::string text = "my notes\r\nmore notes\r\n\r\n" + exampleBlock("2026/3/9  9:4:7") +
                     "\r\nbetween the blocks\r\n" + exampleBlock("2026/3/10  21:0:0") +
                     "trailing\r\n";
  ReadOutcome out = parseResultsText(text, "r.txt");
  ASSERT_EQ(out.blocks.size(), 2u);
  EXPECT_EQ(out.blocks[0].line, 4);
  EXPECT_EQ(out.blocks[1].line, 18);
  EXPECT_EQ(out.blocks[1].when, (LogDateTime{2026, 3, 10, 21, 0, 0}));
  ASSERT_EQ(out.warnings.size(), 3u);
  EXPECT_EQ(out.warnings[0], "r.txt:1: skipped 2 lines outside a results block");
  EXPECT_EQ(out.warnings[1], "r.txt:17: skipped 1 line outside a results block");
  EXPECT_EQ(out.warnings[2], "r.txt:30: skipped 1 line outside a results block");
}

TEST(ResultsFile, LfOnlyBlockAndConsolePromptBeforeItAreAcceptedWithANote) {
  std::string text =
      "Filename for storing/appending the test data: " + withoutCarriageReturns(exampleBlock());
  ReadOutcome out = parseResultsText(text, "out.txt");
  ASSERT_EQ(out.blocks.size(), 1u);
  EXPECT_FALSE(out.blocks[0].crlf);
  EXPECT_EQ(out.blocks[0].rows.size(), 3u);
  ASSERT_EQ(out.warnings.size(), 2u);
  EXPECT_NE(out.warnings[0].find("out.txt:1: skipped the text before"), std::string::npos);
  EXPECT_NE(out.warnings[1].find("LF alone"), std::string::npos);
}

TEST(ResultsFile, DamagedBlocksAreSkippedAndTheNextOneRead) {
  struct Case {
    const char* what;
    std::string damaged;
    int failingLine;
  };
  std::string good = exampleBlock();
  std::string cutInRows = good.substr(0, good.find("    3.2"));
  std::string badDate = good;
  badDate.replace(badDate.find("3/9"), 3, "13/9");
  std::string noRows = good;
  noRows.erase(noRows.find("   12.3"),
               noRows.find("----------+", noRows.find("   41.9")) - noRows.find("   12.3"));
  const Case cases[] = {
      {"cut off in the rows", cutInRows, 7},
      {"month 13", badDate, 1},
      {"no rows", noRows, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadOutcome out = parseResultsText(c.damaged + exampleBlock("2027/1/2  3:4:5"), "r.txt");
    ASSERT_EQ(out.blocks.size(), 1u);
    EXPECT_EQ(out.blocks[0].when.year, 2027);
    ASSERT_FALSE(out.warnings.empty());
    // rfind with position 0 matches only at the start, so the message is compared as a prefix and
    // the reason after it is left open.
    EXPECT_EQ(out.warnings[0].rfind(
                  "r.txt:" + std::to_string(c.failingLine) + ": damaged block from line 1", 0),
              0u)
        << out.warnings[0];
  }
}

TEST(ResultsFile, ADamagedRowIsLeftOutAndTheRestOfItsBlockRead) {
  std::string text = exampleBlock();
  // Taken before the edit, as the reference for the digest of the changed text.
  const std::string digest = parseResultsText(text, "r.txt").blocks.at(0).digest;
  // Breaks one number and keeps the line's length. Unlike a bad date or a missing table, this
  // costs the row and not the block.
  text.replace(text.find("    3.2"), 7, "    x.2");
  ReadOutcome out = parseResultsText(text + exampleBlock("2027/1/2  3:4:5"), "r.txt");
  ASSERT_EQ(out.blocks.size(), 2u);
  const LogBlock& b = out.blocks[0];
  ASSERT_EQ(b.rows.size(), 2u);
  EXPECT_EQ(b.rows[0].simulated, 12.3);
  EXPECT_EQ(b.rows[1].simulated, 41.9);
  // Positions count the damaged row, so a record's estimates still match.
  EXPECT_EQ(b.rows[1].position, 2);
  EXPECT_EQ(b.tableRows, 3);
  EXPECT_EQ(b.damagedLines, std::vector<int>{7});
  EXPECT_NE(b.digest, digest);  // the text has changed since it was written
  ASSERT_EQ(out.warnings.size(), 1u);
  EXPECT_EQ(out.warnings[0], "r.txt:7: damaged row left out; the rest of its block is read");
}

TEST(ResultsFile, TheDigestIsThatOfTheBlockAsWrittenWhateverItsLineEnds) {
  const std::string block = exampleBlock();
  ReadOutcome crlf = parseResultsText("some text\r\n" + block, "r.txt");
  ReadOutcome lf = parseResultsText(withoutCarriageReturns(block + block), "r.txt");
  ASSERT_EQ(crlf.blocks.size(), 1u);
  ASSERT_EQ(lf.blocks.size(), 2u);
  // Compares the first block of one file with the second of the other, so neither the line ends
  // nor the text before a block may enter its digest.
  EXPECT_EQ(crlf.blocks[0].digest, lf.blocks[1].digest);
  EXPECT_EQ(crlf.blocks[0].dateText, "2026/3/9");
  EXPECT_EQ(crlf.blocks[0].timeText, "9:4:7");
  // Two blocks of LF line ends: one note for the file.
  ASSERT_EQ(lf.warnings.size(), 1u);
  EXPECT_EQ(lf.warnings[0],
            "r.txt: 2 blocks have lines ended by LF alone (a redirected output, or a converted "
            "file); read as usual");
}

// Widens each character to two bytes by pairing it with a zero byte, which holds for ASCII text
// only. Little-endian puts the character first, so 'd' becomes 64 00 in hex, and big-endian gives
// 00 64. With mark set, the byte order mark goes in front in the matching order.
std::string asUtf16(const std::string& text, bool little, bool mark) {
  std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
  for (char c : text) {
    out += little ? c : '\0';
    out += little ? '\0' : c;
  }
  return out;
}

TEST(ResultsFile, OtherEncodingsAreReadOrNamed) {
  struct Case {
    const char* what;
    // A std::string and not a char pointer, because these texts hold zero bytes, which would end a
    // C string.
    std::string text;
    size_t blocks;
    // Expected as the single warning when blocks are read, and as encodingProblem when there are
    // none.
    const char* says;
  };
  const std::string block = exampleBlock();
  const Case cases[] = {
      {"UTF-16 LE with its mark", asUtf16(block, true, true), 1,
       "r.txt: read as UTF-16 text (little-endian)"},
      {"UTF-16 BE without a mark", asUtf16(block, false, false), 1,
       "r.txt: read as UTF-16 text (big-endian)"},
      {"UTF-32", std::string("\xFF\xFE\0\0", 4) + "d\0\0\0", 0,
       "it is UTF-32 text; save it as plain text (ASCII or UTF-8) to read it"},
      {"NUL bytes", std::string("\0\0\0", 3) + block, 0,
       "it holds NUL bytes and is no plain text file (another encoding, or not text)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadOutcome out = parseResultsText(c.text, "r.txt");
    ASSERT_EQ(out.blocks.size(), c.blocks);
    if (c.blocks) {
      ASSERT_EQ(out.warnings.size(), 1u);
      EXPECT_EQ(out.warnings[0], c.says);
      EXPECT_EQ(out.blocks[0].rows.size(), 3u);
      // Equal to the digest of the plain text, so it must be taken after decoding.
      EXPECT_EQ(out.blocks[0].digest, parseResultsText(block, "r.txt").blocks[0].digest);
    } else {
      EXPECT_EQ(out.encodingProblem, c.says);
    }
  }
}

TEST(ResultsFile, WideFieldsAndAMissingLastEmptyLineAreRead) {
  std::string text = exampleBlock();
  // Cuts out the length of the old text, so the new one may be longer: -100.0% makes its row one
  // character wider.
  auto replace = [&](const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
  };
  replace("   41.9   |   35.0    |   -16.4%", "    3.0   |    0.0    |   -100.0%");
  replace("    3.2   |    4.0    |    24.6%", "   99.8   |   150.0    |    50.3%");
  text.resize(text.size() - 2);  // no empty line at the end, no line end on the last line
  text.resize(text.size() - 2);
  ReadOutcome out = parseResultsText(text, "r.txt");
  ASSERT_EQ(out.blocks.size(), 1u);
  EXPECT_DOUBLE_EQ(out.blocks[0].rows[1].estimated, 150.0);
  EXPECT_DOUBLE_EQ(out.blocks[0].rows[2].percent, -100.0);
  // Still the printed 20.3 although two rows were changed: the parser hands over the summary as
  // written and does not recompute it.
  EXPECT_DOUBLE_EQ(out.blocks[0].printedRms, 20.3);
  EXPECT_TRUE(out.blocks[0].crlf);
  EXPECT_TRUE(out.warnings.empty());
}

TEST(ResultsFile, TextWithoutBlocksAndUnreadableFilesAreReported) {
  EXPECT_TRUE(parseResultsText("", "e").blocks.empty());
  EXPECT_TRUE(parseResultsText("hello\r\nworld\r\n", "e").blocks.empty());
  ReadOutcome out;
  std::string why;
  EXPECT_FALSE(readResultsFile("/nonexistent/zerath-results.txt", out, why));
  EXPECT_FALSE(why.empty());
  // A directory may open without an error on some systems, so a failure of the read itself has to
  // be reported too.
  EXPECT_FALSE(readResultsFile("/", out, why));
}

// Blocks as the program writes them, with unrounded rates and errors: the
// parser gets back every printed value, and the rows alone give the two
// summary lines to within a digit.
TEST(ResultsFile, BlocksWrittenByTheProgramAreReadBackAndTheirSummaryFollowsFromTheRows) {
  // The fixed seed makes each run test the same 200 blocks.
  Random random(7);
  int exactMean = 0, exactRms = 0;
  const int blocks = 200;
  for (int trial = 0; trial < blocks; ++trial) {
    Options options;
    options.radx = 320 - 500;
    options.rady = 240 + 500;
    options.speed = static_cast<int16_t>(1 + trial % 3);
    int n = 1 + trial % 9;
    std::vector<ResultRow> rows;
    for (int i = 0; i < n; ++i) {
      ResultRow r;
      r.simulated = randomTestRate(random, options.speed);
      // Rounded to one decimal, as the block prints it, so the estimate comes back exactly. The
      // rate stays unrounded and may come back off by half a unit of its last digit, 0.05.
      r.estimated = std::round(random.uniform() * 2 * r.simulated * 10) / 10;
      rows.push_back(r);
    }
    std::string text = resultsBlock(options, Moment{{2026, 12, 22}, {9, 4, 7, 0}}, rows);
    ReadOutcome out = parseResultsText(text, "w");
    ASSERT_EQ(out.blocks.size(), 1u) << text;
    const LogBlock& b = out.blocks[0];
    EXPECT_EQ(b.speed, options.speed);
    EXPECT_EQ(b.when, (LogDateTime{2026, 12, 22, 9, 4, 7}));
    EXPECT_TRUE(b.crlf);
    ASSERT_EQ(b.rows.size(), static_cast<size_t>(n));
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
      const ResultRow& r = rows[static_cast<size_t>(i)];
      const double error = (r.estimated - r.simulated) / r.simulated;
      EXPECT_NEAR(b.rows[i].simulated, r.simulated, 0.05 + 1e-9);
      EXPECT_DOUBLE_EQ(b.rows[i].estimated, r.estimated);
      EXPECT_NEAR(b.rows[i].percent, 100 * error, 0.05 + 1e-9);
      // The best value of the drawn rate is never further off than the printed one.
      EXPECT_LE(std::fabs(drawnRate(b.rows[i]) - r.simulated), 0.05 + 1e-9);
      sum += error;
      squares += error * error;
    }
    EXPECT_NEAR(b.printedMean, 100 * sum / n, 0.05 + 1e-9);
    EXPECT_NEAR(b.printedRms, 100 * std::sqrt(squares / n), 0.05 + 1e-9);
    BlockStats stats = analyseBlock(b);
    EXPECT_TRUE(stats.summaryConsistent);
    char text1[32], text2[32];
    // Both values are compared as text with one decimal, so only a difference that shows in print
    // counts as a miss.
    std::snprintf(text1, sizeof text1, "%.1f", stats.rowsMean);
    std::snprintf(text2, sizeof text2, "%.1f", b.printedMean);
    exactMean += std::string(text1) == text2;
    std::snprintf(text1, sizeof text1, "%.1f", stats.rowsRms);
    std::snprintf(text2, sizeof text2, "%.1f", b.printedRms);
    exactRms += std::string(text1) == text2;
  }
  // Recomputing from the rounded rows misses the printed digit now and
  // then, which is why the tool reports the block's own two lines.
  RecordProperty("rows_reproduce_mean", exactMean);
  RecordProperty("rows_reproduce_rms", exactRms);
  std::printf("rows reproduce the printed mean in %d of %d blocks, the RMS in %d\n", exactMean,
              blocks, exactRms);
  // Only the mean has a lower bound, more than 100 of the 200 blocks; the RMS count is just
  // recorded and printed.
  EXPECT_GT(exactMean, blocks / 2);
}

}  // namespace
}  // namespace zerath::stats
