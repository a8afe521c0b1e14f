/*
 * Checks the JSON text that pageReportJson makes from an Analysis. Named texts go through
 * analyseTexts and the result is compared as a string, so member order and number formatting are
 * pinned along with the values. The calibration words are compared with what printCalibration
 * writes for the same Analysis.
 */
#include "stats/page_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "stats_fixtures.h"

namespace zerath::stats {
namespace {

TEST(PageReport, EveryBlockWithItsPrintedNumbersAndTheSummaryWordsOverAll) {
  const std::string two = test_support::exampleBlock("2026/3/9  9:4:7") +
                          test_support::exampleBlock("2026/3/10  21:0:59");
  const Analysis analysis =
      analyseTexts({{"first \"a\\b\".txt", two}, {"tab\there.txt", test_support::exampleBlock()}});
  ASSERT_EQ(analysis.blocks.size(), 3u);
  const std::string json = pageReportJson(analysis);
  EXPECT_EQ(
      json.rfind(
          "{\"blocks\":[{\"file\":\"first "
          "\\\"a\\\\b\\\".txt\",\"line\":1,\"when\":[2026,3,9,9,4,7],"
          "\"parameters\":\"-s 1 -r 2.0 -v 50 -rp -50 50 -pt 3 -st 300\","
          "\"rows\":[[12.3,10.0,-19.0],[3.2,4.0,24.6],[41.9,35.0,-16.4]],\"mean\":-3.6,"
          "\"rms\":20.3,\"shown\":\"  a perfect counter would have scored an RMS error of "
          "about 11.8 % on these tests (from the rates and a typical watch of 10 s)\\n  this block "
          "alone: too few estimates above 0 for an interval (6 are needed): no advice "
          "yet\\n\"},"
          "{\"file\":\"first \\\"a\\\\b\\\".txt\",\"line\":13,\"when\":[2026,3,10,21,0,59],",
          0),
      0u)
      << json;
  EXPECT_NE(json.find("{\"file\":\"tab\\there.txt\",\"line\":1,"), std::string::npos) << json;
  // The words are the summary's own, line ends escaped.
  std::ostringstream words;
  printCalibration(words, analysis);
  std::string escaped;
  for (char c : words.str()) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  EXPECT_NE(words.str().find("personal calibration"), std::string::npos);
  // The tail is compared up to its end, so calibration must be the last member.
  EXPECT_EQ(json.substr(json.find(",\"calibration\":")), ",\"calibration\":\"" + escaped + "\"}");
}

TEST(PageReport, NoBlocksNoWords) {
  EXPECT_EQ(pageReportJson(analyseTexts({{"empty.txt", "nothing here\r\n"}})),
            "{\"blocks\":[],\"calibration\":\"\"}");
}

}  // namespace
}  // namespace zerath::stats
