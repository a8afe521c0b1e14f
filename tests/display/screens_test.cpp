/*
 * Checks what showScreen leaves on a raster and a console for the usage, welcome and instructions
 * screens, and for four other numbers. Expected pictures are built on a second raster, with text
 * placed glyph by glyph from the font table, and then compared pixel for pixel; the usage text is
 * compared with a fixture file instead. Ink counts back up the pictures, because both sides take
 * their glyphs from the same table and blank glyphs would make them agree.
 */
#include "display/screens.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/font.h"
#include "platform/headless/memory_devices.h"

namespace zerath {
namespace {

// One line of text and the raster row of its top edge; the left edge is column 20 for both tables
// below.
struct Row {
  int y;
  std::string text;
};

// The glyphs placed by hand, straight from the font table: character i of
// a text at (x, y) covers columns x + 8i .. x + 8i + 6 and rows y .. y + 7.
void placeText(Raster& r, int x, int y, const std::string& text) {
  // The cast to unsigned char keeps codes above 127 from turning negative where char is signed.
  // With x = 20, the third character (i = 2) starts at column 36.
  for (size_t i = 0; i < text.size(); ++i)
    for (int row = 0; row < kGlyphHeight; ++row)
      for (int col = 0; col < kGlyphWidth; ++col)
        if (glyphInk(static_cast<unsigned char>(text[i]), row, col))
          r.putPixel(x + 8 * static_cast<int>(i) + col, y + row, 15);
}

void placeRows(Raster& r, const std::vector<Row>& rows) {
  for (const auto& row : rows) placeText(r, 20, row.y, row.text);
}

// Every text row carries ink, so that two blank screens cannot compare equal.
void expectInkInRows(const Raster& r, const std::vector<Row>& rows) {
  for (const auto& row : rows) {
    int ink = 0;
    for (int y = row.y; y < row.y + kGlyphHeight; ++y)
      for (int x = 20; x < 20 + 8 * static_cast<int>(row.text.size()); ++x)
        ink += r.getPixel(x, y) != 0;
    EXPECT_GT(ink, 0) << row.text;
  }
}

const std::vector<Row> kWelcome = {
    {20, "Welcome to this little meteor simulation!"},
    {45, "Before you can start with the simulation, the software has to"},
    {60, "determine the speed of your computer/graphics card. This is"},
    {75, "necessary to ensure, that the \"internal clock\" runs at the right"},
    {90, "speed! The calibration may take up to a minute."},
    {105, "Sit down, relax, and enjoy ... :-)"},
    {135, "Press any key to start the calibration!"},
};

const std::vector<Row> kInstructions = {
    {20, "Well, that was it!"},
    {35, "Now we can start with the simulation."},
    {65, "You can run the program either in \"training\" or in \"test\" mode."},
    {95, "In \"training mode\", you enter the number of meteors per second"},
    {110, "and the software will show you, how that looks like."},
    {140, "In \"test mode\", the program chooses a random number of meteors. It "},
    {155, "produces the display and let's you estimate (or guess?) the rate."},
    {185, "You can choose between a test with constant and variable activity."},
    {200, "In the first case, you estimate the meteor number only once."},
    {215, "In the second case, the simulation runs continuously. The number"},
    {230, "of meteors is changing gradually and you need to estimate it every"},
    {245, "minute."},
    {275, "You got it? Then let's go ..."},
    {290, "Press any key to start the simulation!"},
};

std::string readFixture(const std::string& name) {
  // Binary mode keeps the line endings as stored, which a byte-for-byte comparison needs. A file
  // that cannot be opened gives an empty string, so the caller has to check for that.
  std::ifstream in(std::string(ZERATH_SOURCE_DIR) + "/tests/shell/fixtures/" + name,
                   std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Screens, UsageTextByteForByte) {
  const std::string expected = readFixture("usage.txt");
  ASSERT_FALSE(expected.empty());
  Raster r;
  StringConsole console;
  showScreen(Screen::Usage, r, console);
  EXPECT_EQ(console.output, expected);
  EXPECT_EQ(console.keyWaits, 1);
  // A fresh raster supplies the reference version: the usage text goes to the console and must
  // leave the raster as constructed.
  EXPECT_EQ(r.version(), Raster().version());
}

TEST(Screens, WelcomeScreenPixels) {
  Raster r;
  r.putPixel(600, 10, 4);  // the welcome screen draws over what is there
  // Any colour but 15 will do, so that the 15 found afterwards must have been set by the screen.
  r.setColor(3);
  StringConsole console;
  showScreen(Screen::Welcome, r, console);
  EXPECT_EQ(r.getColor(), 15);
  EXPECT_TRUE(console.output.empty());

  Raster expected;
  // This pixel lies above the first text row at 20, so nothing covers it; a screen that cleared
  // first would lose it and fail the comparison.
  expected.putPixel(600, 10, 4);
  placeRows(expected, kWelcome);
  for (int x = 20; x <= 344; ++x) expected.putPixel(x, 30, 15);  // the underline
  // The letter keeps to columns 480..486 and rows 459..466, within the span of the inner ring,
  // 476..490 and 455..469.
  placeText(expected, 480, 459, "C");
  expected.circle(483, 462, 7);
  expected.circle(483, 462, 8);
  // The credit lines are free text: take whatever ink lies in their area;
  // ink anywhere else would make the comparison below fail.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      // Fourteen cells of 8 columns (500..611) in two bands of 8 rows. Ink found here is entered
      // as 15, so credit text in another colour still fails the comparison.
      const bool creditText =
          x >= 500 && x < 612 && ((y >= 452 && y < 460) || (y >= 468 && y < 476));
      if (creditText && r.getPixel(x, y)) expected.putPixel(x, y, 15);
    }
  EXPECT_TRUE(r.pixels() == expected.pixels()) << "welcome screen differs";
  expectInkInRows(r, kWelcome);
  // Both credit lines carry some ink.
  int line1 = 0, line2 = 0;
  // The expected picture copied its credit ink from the screen itself, so missing credit lines
  // would pass the comparison; only this count notices them.
  for (int x = 500; x < 612; ++x)
    for (int j = 0; j < 8; ++j)
      line1 += r.getPixel(x, 452 + j) != 0, line2 += r.getPixel(x, 468 + j) != 0;
  EXPECT_GT(line1, 0);
  EXPECT_GT(line2, 0);
  // The two rings of the circled letter.
  EXPECT_EQ(r.getPixel(483 + 7, 462), 15);
  EXPECT_EQ(r.getPixel(483 - 8, 462), 15);
  EXPECT_EQ(r.getPixel(483, 462 + 8), 15);
}

TEST(Screens, CreditUsesTheCurrentColour) {
  Raster r;
  // With 6 set beforehand, each inked pixel must be 6, which shows that drawCredit picks no colour
  // of its own.
  r.setColor(6);
  drawCredit(r);
  int inked = 0;
  for (uint8_t p : r.pixels()) {
    if (p == 0) continue;
    ++inked;
    EXPECT_EQ(p, 6);
  }
  EXPECT_GT(inked, 0);
}

TEST(Screens, InstructionsScreenClearsFirst) {
  Raster r;
  r.setColor(9);
  // The diagonal and the lone pixel are absent from the expected picture, so whatever part of them
  // outlives the clearing makes the comparison fail.
  r.line(0, 0, 639, 479);
  r.putPixel(600, 400, 14);
  StringConsole console;
  showScreen(Screen::Instructions, r, console);
  EXPECT_EQ(r.getColor(), 15);
  Raster expected;
  placeRows(expected, kInstructions);
  EXPECT_TRUE(r.pixels() == expected.pixels()) << "instructions screen differs";
  expectInkInRows(r, kInstructions);
  EXPECT_TRUE(console.output.empty());
}

TEST(Screens, OtherNumbersDrawNothing) {
  for (int16_t n : {int16_t{3}, int16_t{5}, int16_t{-1}, int16_t{32767}}) {
    Raster r;
    // A pixel and a colour set beforehand make a clearing or a colour change visible, which a
    // blank raster would hide.
    r.putPixel(1, 1, 7);
    r.setColor(4);
    const auto before = r.pixels();
    const uint64_t version = r.version();
    StringConsole console;
    showScreen(static_cast<Screen>(n), r, console);
    EXPECT_TRUE(r.pixels() == before) << n;
    EXPECT_EQ(r.version(), version) << n;
    EXPECT_EQ(r.getColor(), 4) << n;
    EXPECT_TRUE(console.output.empty()) << n;
    EXPECT_EQ(console.keyWaits, 0) << n;
  }
}

}  // namespace
}  // namespace zerath
