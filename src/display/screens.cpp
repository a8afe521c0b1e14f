/*
 * Puts fixed texts on the console or the graphics screen and says the drawn ones in words. Drawing
 * and saying read the same tables of rows and strings, so an edited line changes in both.
 * showScreen picks the screen: the usage text goes to the console and waits there for a key, while
 * the other two are painted on the raster and return at once, leaving the wait for a key to the
 * caller. Text takes the raster's current colour, so both painted screens set it first.
 */
#include "display/screens.h"

#include "display/text.h"

namespace zerath {

const std::array<std::string_view, 18> kUsageLines = {
    "usage: zerath [-s speed] [-r r] [-v v] [-rp radx rady] [-pt dur]",
    "              [-st num_stars] [-b] [-nc] [-help]",
    "with   -s    = speed of simulation       (default = 1)",
    "               [1 (good) ... 3 (bad)]",
    "       -r    = population index          (default = 2.0)",
    "               [1.0 ... 3.0]",
    "       -v    = geocentric velocity       (default = 50)",
    "               [10 ... 70]",
    "       -rp   = radiant position          (default = -50 50)",
    "               [-100 ... 100] [-100 ... 100]",
    "       -pt   = persistent train duration (default = 3)",
    "               [1 ... 5]",
    "       -st   = number of stars           (default = 300)",
    "               [0 ... 300]",
    "       -b    = beep when you are to estimate the meteor activity",
    "       -nc   = displays no clock during simulation",
    "       -help = displays this help text",
    "",
};

namespace {

struct ScreenLine {
  int16_t y;
  std::string_view text;
};

// Every line of the fixed screens starts at this column.
constexpr int16_t kTextColumn = 20;

constexpr ScreenLine kWelcomeTitle = {20, "Welcome to this little meteor simulation!"};

constexpr ScreenLine kWelcomeLines[] = {
    {45, "Before you can start with the simulation, the software has to"},
    {60, "determine the speed of your computer/graphics card. This is"},
    {75, "necessary to ensure, that the \"internal clock\" runs at the right"},
    {90, "speed! The calibration may take up to a minute."},
    {105, "Sit down, relax, and enjoy ... :-)"},
    {135, "Press any key to start the calibration!"},
};

constexpr ScreenLine kInstructionLines[] = {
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

// The credit block's two lines: at most 14 and 10 characters, so that they
// end inside the screen's lower right corner.
constexpr std::string_view kCreditFirst = "zerath project";
constexpr std::string_view kCreditSecond = "2026";
// Both lines start at column 500 and advance 8 columns a character, so 14 characters end at column
// 500 + 13 * 8 + 6 = 610, before the last column 639.
static_assert(kCreditFirst.size() <= 14 && kCreditSecond.size() <= 10);

template <size_t N>
void drawLines(Raster& raster, const ScreenLine (&lines)[N]) {
  // Nothing wraps: from column 20 a line of 77 characters ends at column 634, and a longer one is
  // clipped at the edge.
  for (const ScreenLine& line : lines) drawText(raster, kTextColumn, line.y, line.text);
}

void showUsage(Console& console) {
  for (std::string_view line : kUsageLines) console.writeLine(line);
  console.write(kPressAnyKey);
  console.waitKey();
}

// Drawn over the blank screen right after it opens: no clearing.
void showWelcome(Raster& raster) {
  raster.setColor(15);
  drawText(raster, kTextColumn, kWelcomeTitle.y, kWelcomeTitle.text);
  // Underlines the title, whose glyphs fill rows 20 to 27; its length is fixed, so a new title
  // needs a new end column.
  raster.line(20, 30, 344, 30);
  drawLines(raster, kWelcomeLines);
  drawCredit(raster);
}

// Shown after the calibration, whose meteors are still on the screen.
void showInstructions(Raster& raster) {
  raster.setColor(15);
  // drawText sets only ink pixels, so without this the old picture would show through between the
  // letters.
  raster.clearViewPort();
  drawLines(raster, kInstructionLines);
}

}  // namespace

// A circled "C" with two lines beside it, in the current colour.
void drawCredit(Raster& raster) {
  // The cell covers columns 480 to 486, which puts its middle at 483, the centre of both circles.
  // The outer one reaches column 491, clear of the text at 500.
  drawText(raster, 480, 459, "C");
  raster.circle(483, 462, 7);
  raster.circle(483, 462, 8);
  drawText(raster, 500, 452, kCreditFirst);
  drawText(raster, 500, 468, kCreditSecond);
}

// Usage says nothing here, since its text goes to the console.
void sayScreen(Screen screen, Display& display) {
  if (screen == Screen::Welcome) {
    display.say(kWelcomeTitle.text);
    for (const ScreenLine& line : kWelcomeLines) display.say(line.text);
  } else if (screen == Screen::Instructions) {
    for (const ScreenLine& line : kInstructionLines) display.say(line.text);
  }
}

void showScreen(Screen screen, Raster& raster, Console& console) {
  switch (screen) {
    case Screen::Usage: showUsage(console); break;
    case Screen::Welcome: showWelcome(raster); break;
    case Screen::Instructions: showInstructions(raster); break;
  }
}

}  // namespace zerath
