#include "class/host/projector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "display/palette.h"
#include "display/screens.h"
#include "display/text.h"
#include "platform/png/png_writer.h"
#include "screen_golden.h"

namespace zerath::classroom {
namespace {

using test_support::dejaVu;
using test_support::expectGolden;
using test_support::requireDejaVu;

// What a phone's camera reads from the screen, by Debian's zbarimg.
std::string readQrCodes(const Raster& raster) {
  const std::string png = (std::filesystem::temp_directory_path() /
                           ("zerath-qr-" + std::to_string(::getpid()) + ".png"))
                              .string();
  std::string why;
  if (!writeRasterPng(png, raster, why)) return "cannot write: " + why;
  std::string out;
  if (FILE* p = ::popen(("zbarimg --raw -q " + png + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  std::filesystem::remove(png);
  return out;
}

TEST(ClassProjector, TheQrCodeOnTheInstructionsScreenReadsAsTheAddress) {
  if (std::system("command -v zbarimg >/dev/null") != 0) GTEST_SKIP() << "zbarimg is missing";
  Raster raster;
  loadGreyPalette(raster);
  class NoConsole : public Console {
    void clear() override {}
    void write(std::string_view) override {}
    std::optional<std::string> readLine() override { return std::nullopt; }
    void waitKey() override {}
  } console;
  showScreen(Screen::Instructions, raster, console);
  const auto before = raster.pixels();
  const std::string address = "http://192.168.178.23:8080/";
  drawJoinSign(raster, makeJoinSign({address, "http://10.0.0.5:8080/"}, "K7PX2M"),
               {"Ann", "Bob", "Jos\u00e9"}, dejaVu());
  // The code carries the room's code; it is written beside the addresses.
  EXPECT_EQ(readQrCodes(raster), address + "?room=K7PX2M\n");
  Raster line;
  line.setColor(15);
  drawText(line, 200, kJoinSignTop + 82, "Room code: K7PX2M");
  for (int y = kJoinSignTop + 82; y < kJoinSignTop + 90; ++y)
    for (int x = 200; x < 470; ++x) ASSERT_EQ(raster.getPixel(x, y) != 0, line.getPixel(x, y) != 0);
  // Nothing of the instructions' own texts is covered.
  for (int y = 0; y < kJoinSignTop; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      ASSERT_EQ(raster.getPixel(x, y), before[static_cast<size_t>(y) * kScreenWidth + x])
          << x << "," << y;
}

TEST(ClassProjector, TheSignNamesTheLatestInTheNamesFontEachInItsOwnOrder) {
  requireDejaVu();
  // A Hebrew name first keeps its place at the left of the list, and reads
  // as it does alone.
  const std::string hebrew = "\u05d3\u05d5\u05d3";
  Raster shown, alone;
  drawJoinSign(shown, makeJoinSign({}, ""), {hebrew, "Ann", "Zo\u00eb"}, dejaVu());
  const int row = kJoinSignTop + 118;
  const int width = dejaVu().draw(alone, 200, row, hebrew, 15);
  for (int y = row; y < row + dejaVu().lineHeight(); ++y)
    for (int x = 200; x < 200 + width; ++x)
      ASSERT_EQ(shown.getPixel(x, y), alone.getPixel(x, y)) << x << "," << y;
}

TEST(ClassProjector, TheStripsScaleLeavesAnOutlierOut) {
  EXPECT_DOUBLE_EQ(stripTop(10, {8, 9, 12}), 20);
  EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4}, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(quantile({5}, 0.95), 5);
  // Nineteen sensible answers and one joke: the scale is not the joke's.
  std::vector<double> answers(19, 10);
  answers.push_back(999.9);
  EXPECT_DOUBLE_EQ(stripTop(10, answers), 20);
  EXPECT_DOUBLE_EQ(highAnswer({20, 999.9}), 20);
  // Answers above twice the truth but most of the room: the scale covers them.
  EXPECT_DOUBLE_EQ(stripTop(5, {30, 30, 30}), 30);
  EXPECT_EQ(answerLineX(0, 40), 40);
  EXPECT_EQ(answerLineX(40, 40), 600);
  EXPECT_EQ(answerLineX(20, 40), 320);
  Raster raster;
  drawClosedScreen(raster, 3, 20, {20, 30, 999.9}, 4);
  // The true rate's mark stands across the line; the answers sit above it.
  EXPECT_NE(raster.getPixel(answerLineX(20, 40), kAnswerLineY - 100), 0);
  EXPECT_NE(raster.getPixel(answerLineX(30, 40), kAnswerLineY - 8), 0);
  EXPECT_EQ(raster.getPixel(answerLineX(25, 40), kAnswerLineY - 8), 0);
  // The joke is an arrow past the line's end.
  EXPECT_NE(raster.getPixel(612, kAnswerLineY - 8), 0);
}

TEST(ClassProjector, TheStripWithTheTruthAtTheTopKeepsEveryLabelWhole) {
  // The truth as the largest value and a tiny one: no label crosses another.
  for (double truth : {0.1, 40.0}) {
    Raster raster;
    drawClosedScreen(raster, 1, truth, {truth / 2, truth / 4}, 2);
    // The truth's label lies above the mark, clear of the axis labels' rows.
    for (int x = 0; x < kScreenWidth; ++x)
      for (int y = kAnswerLineY + 7; y < kAnswerLineY + 20; ++y)
        if (raster.getPixel(x, y) != 0) {
          const bool axisLabel = x < 40 + 8 || x > 560;
          ASSERT_TRUE(axisLabel) << truth << ": ink at " << x << "," << y;
        }
  }
}

// The goldens: the new screens as the room sees them.
TEST(ClassProjectorGolden, AnswersNameWhoHasNotAnswered) {
  requireDejaVu();
  Raster raster;
  loadGreyPalette(raster);
  drawAnswersScreen(raster, 4);
  drawTrainerEntry(raster, "12", "");
  drawAnswersHint(raster);
  std::vector<std::string> missing = {"\u00c9mile", "Zo\u00eb",
                                      "\u05d3\u05d5\u05d3 \u05db\u05d4\u05df",
                                      "\u0414\u043c\u0438\u0442\u0440\u0438\u0439", "Ann Lee"};
  // More than fit: the last line counts the others.
  for (int i = 1; i <= 188; ++i) missing.push_back("Person " + std::to_string(i));
  drawAnswerCount(raster, 7, 200, missing, dejaVu());
  expectGolden(raster, "class_answers.png");
}

TEST(ClassProjectorGolden, TheStripWithAnOutlier) {
  Raster raster;
  loadGreyPalette(raster);
  drawClosedScreen(raster, 4, 23.4, {18, 20, 21, 22, 22.5, 25, 26, 30, 31, 999.9}, 5);
  expectGolden(raster, "class_strip.png");
}

TEST(ClassProjectorGolden, TheRoomScreen) {
  requireDejaVu();
  Raster raster;
  loadGreyPalette(raster);
  std::vector<Seat> seats = {{1, "Ann", 3, false},
                             {2, "\u00c9mile Zo\u00eb-\u0141ukasz", 2, false},
                             {3, "\u05d3\u05d5\u05d3", 0, true},
                             {4, "\u0645\u0631\u064a\u0645", 1, false}};
  for (int i = 5; i <= 30; ++i) seats.push_back({i, "Person " + std::to_string(i), i % 4, false});
  drawRoomScreen(raster, seats, 1, "Take \u00c9mile out of the room? Y: yes, other keys: no.",
                 dejaVu());
  expectGolden(raster, "class_room.png");
}

TEST(ClassProjectorGolden, TheContinuousTestsPlot) {
  Raster raster;
  loadGreyPalette(raster);
  std::vector<MarkFigures> marks;
  const double truths[] = {12, 18, 15, 9, 11, 20, 24, 17};
  for (int m = 1; m <= 8; ++m) {
    const double t = truths[m - 1];
    marks.push_back({m, t, {t * 0.6, t * 0.8, t * 0.85, t * 1.1, t * 1.5}});
  }
  marks[3].answers.clear();  // nobody answered that mark
  drawMarksPlot(raster, marks);
  expectGolden(raster, "class_marks.png");
}

TEST(ClassProjectorGolden, TheStandings) {
  requireDejaVu();
  Raster raster;
  loadGreyPalette(raster);
  std::vector<PersonResult> people = {
      {"Fay", "", 4, 1.2, 3.4, 1, 1},     {"\u00c9mile", "", 4, -5, 12.3, 2, 2},
      {"Zo\u00eb", "", 3, 4, 12.3, 2, 3}, {"\u05d3\u05d5\u05d3", "", 4, 10, 20.1, 4, 4},
      {"Bob", "", 1, 0, 0, 0, 5},         {"Cy", "", 0, 0, 0, 0, 6}};
  drawStandings(raster, people, 4, dejaVu());
  expectGolden(raster, "class_standings.png");
}

}  // namespace
}  // namespace zerath::classroom
