/*
 * Draws the class's screens on the raster: join sign, answers, closed test, room, marks plot and
 * standings. The screens keep no state between calls; each is drawn from its arguments, over a
 * cleared view port or a cleared area. The answers screen is the one built in parts:
 * drawAnswersScreen clears and lays out the fixed texts, then the count, hint and trainer's entry
 * redraw their own rows without touching one another. Fixed texts use a font of constant width,
 * while participants' names go through NameFont and have to be measured. The scale functions are
 * shared, so points, marks and bars on one picture agree.
 */
#include "class/host/projector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "display/text.h"

namespace zerath::classroom {

namespace {

constexpr int kText = 15;
constexpr int kDim = 10;
constexpr int kQrScale = 4;
constexpr int kQrX = 20;
constexpr int kSignTextX = 200;
constexpr int kSignRight = 470;
constexpr int kLineLeft = 40;
constexpr int kLineRight = 600;
constexpr size_t kShownAddresses = 4;
// Centring and right alignment rest on this width, and so does the fixed x of the trainer's entry.
constexpr int kCharWidth = 8;

// Blanks a rectangle, both corners included, by drawing rows in colour 0. Thickness is set to 1 so
// that no row spills over the edge; the caller's colour and thickness are put back afterwards.
void clearArea(Raster& raster, int x1, int y1, int x2, int y2) {
  const int saved = raster.getColor();
  const int thickness = raster.getLineThickness();
  raster.setLineStyle(1);
  raster.setColor(0);
  for (int y = y1; y <= y2; ++y) raster.line(x1, y, x2, y);
  raster.setColor(saved);
  raster.setLineStyle(thickness);
}

// Leaves the raster's colour changed; drawJoinSign, which has to keep it, saves and restores it
// around its calls.
void text(Raster& raster, int x, int y, const std::string& s, int colour = kText) {
  raster.setColor(colour);
  drawText(raster, static_cast<int16_t>(x), static_cast<int16_t>(y), s);
}

// Counts bytes, not characters, so it suits the program's own plain texts; names are measured with
// NameFont::width.
int textWidth(const std::string& s) { return kCharWidth * static_cast<int>(s.size()); }

// A text centred on x, kept whole within the screen.
void centredText(Raster& raster, int x, int y, const std::string& s) {
  // The text must be no wider than the screen, or the upper bound of the clamp would fall below
  // the lower one.
  const int left = std::clamp(x - textWidth(s) / 2, 0, kScreenWidth - textWidth(s));
  text(raster, left, y, s);
}

// Whole numbers without decimals, others with one.
std::string shortValue(double v) {
  char t[32];
  // The tolerance lets a value that arithmetic left a hair off a whole number still print without
  // decimals.
  if (std::fabs(v - std::round(v)) < 1e-9)
    std::snprintf(t, sizeof t, "%.0f", v);
  else
    std::snprintf(t, sizeof t, "%.1f", v);
  return t;
}

// Ends with thickness 1 whatever it was before, so a thick line does not thicken what is drawn
// next.
void line(Raster& raster, int x1, int y1, int x2, int y2, int colour, int thickness = 1) {
  raster.setColor(colour);
  raster.setLineStyle(thickness);
  raster.line(x1, y1, x2, y2);
  raster.setLineStyle(1);
}

void filledBox(Raster& raster, int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y) line(raster, x1, y, x2, y, colour);
}

// Draws the names of a list one by one, ", " between them, so that each
// name keeps its own reading order whatever its neighbours' script.
int drawNames(Raster& raster, const NameFont& font, int x, int y,
              const std::vector<std::string>& names, int colour) {
  // The pen moves on by the width each draw returns; the sum is returned so that a caller can go
  // on writing behind the names.
  int pen = x;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) pen += font.draw(raster, pen, y, ", ", colour);
    pen += font.draw(raster, pen, y, names[i], colour);
  }
  return pen - x;
}

// Counts the same ", " separators that drawNames puts in, so a line that measures as fitting is
// drawn at that width.
int namesWidth(const NameFont& font, const std::vector<std::string>& names) {
  int width = 0;
  for (size_t i = 0; i < names.size(); ++i)
    width += (i > 0 ? font.width(", ") : 0) + font.width(names[i]);
  return width;
}

// Names one after the other in lines of `width` pixels from (x, y), at
// most `lines` lines; what does not fit is counted as "and N more" on the
// last line.  Each name is measured once: the list may hold the room.
void nameLines(Raster& raster, const NameFont& font, int x, int y, int width, int lines,
               const std::vector<std::string>& names, int colour) {
  const int step = font.lineHeight() + 3;
  // The reserve is sized for a count of three digits.
  const int separator = font.width(", "), reserve = font.width(", and 999 more");
  size_t i = 0;
  for (int l = 0; l < lines && i < names.size(); ++l, y += step) {
    std::vector<std::string> line;
    int used = 0;
    for (; i < names.size(); ++i) {
      // A separator is charged to every name but the first of its line.
      const int w = font.width(names[i]) + (line.empty() ? 0 : separator);
      // The last line keeps room for the count of those left out.
      const bool more = l == lines - 1 && i + 1 < names.size();
      // The first name of a line is taken however wide it is, so each line makes progress. On the
      // last line of 600 pixels with 500 used and a reserve of 100, a name of 60 is held back if
      // others follow it, but taken if it is the last.
      if (!line.empty() && used + w + (more ? reserve : 0) > width) break;
      line.push_back(names[i]);
      used += w;
    }
    const int pen = x + drawNames(raster, font, x, y, line, colour);
    // Here i is the number of names placed: with 12 names and i at 9, the line ends in ", and 3
    // more".
    if (l == lines - 1 && i < names.size())
      font.draw(raster, pen, y, ", and " + std::to_string(names.size() - i) + " more", colour);
  }
}

}  // namespace

// Keeps the decimal even for whole rates, 7 as "7.0", unlike shortValue.
std::string rateWithDecimal(double rate) {
  char t[32];
  std::snprintf(t, sizeof t, "%.1f", rate);
  return t;
}

// Joins the parts unescaped, so the room code must consist of characters that may stand in a query
// as they are.
std::string roomAddress(const std::string& address, const std::string& roomCode) {
  return address + "?room=" + roomCode;
}

JoinSign makeJoinSign(std::vector<std::string> addresses, std::string roomCode) {
  JoinSign sign;
  sign.addresses = std::move(addresses);
  sign.roomCode = std::move(roomCode);
  // Without an address the code keeps width 0, which drawQrCode skips. The members are read here
  // because the parameters have been moved from.
  if (!sign.addresses.empty())
    sign.code = makeQrCode(roomAddress(sign.addresses.front(), sign.roomCode));
  return sign;
}

namespace {

// The latest names that fit on `lines` lines of `width` pixels, newest last.
std::vector<std::vector<std::string>> latestNames(const std::vector<std::string>& names,
                                                  const NameFont& font, int width, size_t lines) {
  std::vector<std::vector<std::string>> out(1);
  // Fills lines from the newest name backwards, so the oldest are the ones dropped. With room for
  // two names a line and two lines, A B C D E gives D E, then B C, and stops at A; the reversal
  // puts B C on top. A name too wide for a line stays there alone. `lines` must be at least 1.
  for (size_t i = names.size(); i-- > 0;) {
    std::vector<std::string>& line = out.back();
    line.insert(line.begin(), names[i]);
    if (line.size() == 1 || namesWidth(font, line) <= width) continue;
    line.erase(line.begin());
    if (out.size() == lines) break;
    out.push_back({names[i]});
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

void drawJoinSign(Raster& raster, const JoinSign& sign, const std::vector<std::string>& names,
                  const NameFont& font) {
  const int joined = static_cast<int>(names.size());
  // The sign is laid over another screen's picture, so that screen's drawing colour is put back at
  // the end.
  const int saved = raster.getColor();
  clearArea(raster, 0, kJoinSignTop, kSignRight, kScreenHeight - 1);
  drawQrCode(raster, sign.code, kQrX, kJoinSignTop + 4, kQrScale, kText);
  int y = kJoinSignTop + 12;
  if (sign.addresses.empty()) {
    text(raster, kSignTextX, y, "No network address: nobody can join.");
  } else {
    text(raster, kSignTextX, y, "Join on your phone:");
    // The addresses stand 27, 42, 57 and 72 rows below the sign's top; a fifth at 87 would run
    // into the room code at 82.
    for (size_t i = 0; i < sign.addresses.size() && i < kShownAddresses; ++i)
      text(raster, kSignTextX, y += 15, sign.addresses[i]);
    // Below the fourth address at most, for whoever types the address.
    text(raster, kSignTextX, kJoinSignTop + 82, "Room code: " + sign.roomCode);
  }
  text(raster, kSignTextX, kJoinSignTop + 94, "R at the menu: the room");
  text(raster, kSignTextX, kJoinSignTop + 105,
       std::to_string(joined) + (joined == 1 ? " participant joined" : " participants joined"));
  y = kJoinSignTop + 118;
  for (const auto& shown : latestNames(names, font, kSignRight - kSignTextX, 3)) {
    drawNames(raster, font, kSignTextX, y, shown, kText);
    y += font.lineHeight() + 1;
  }
  raster.setColor(saved);
}

void drawClassContinuousStart(Raster& raster) {
  // Replaces just these rows of a screen already drawn; the rest of it stays.
  clearArea(raster, 0, 50, 639, 102);
  text(raster, 20, 50, "You need to estimate the activity every minute starting");
  text(raster, 20, 65, "from 00:30:00! Your phone asks for the estimate at every");
  text(raster, 20, 80, "mark (00:30:00, 01:30:00, ...): type it there at once.");
  text(raster, 20, 95, "The trainer types their own at the end of the simulation.");
}

// Leaves gaps for the parts drawn later: row 35 for the count, row 110 for the estimate taken,
// rows 125 to 155 for the hint and those from 165 for the names. The last text has 27 characters,
// so it ends at 20 + 27 * 8 = 236, where drawTrainerEntry begins.
void drawAnswersScreen(Raster& raster, int number) {
  raster.clearViewPort();
  text(raster, 20, 20, "Test " + std::to_string(number) + ": type your estimate on your phone");
  text(raster, 20, 65, "Press Enter to close the answers, ESC to end the tests");
  text(raster, 20, 95, "Your own estimate (Enter): ");
}

// Can be called again whenever the count changes: it clears its own two areas and leaves the
// trainer's half-typed entry alone. With nobody joined, the list area stays blank instead of
// saying that everyone has answered.
void drawAnswerCount(Raster& raster, int answers, int joined,
                     const std::vector<std::string>& notAnswered, const NameFont& font) {
  clearArea(raster, 20, 35, 639, 42);
  text(raster, 20, 35,
       std::to_string(answers) + " of " + std::to_string(joined) +
           (joined == 1 ? " participant answered" : " participants answered"));
  clearArea(raster, 0, 165, 639, kScreenHeight - 1);
  if (notAnswered.empty()) {
    if (joined > 0) text(raster, 20, 170, "Everyone has answered.");
    return;
  }
  text(raster, 20, 170, "Not answered yet (" + std::to_string(notAnswered.size()) + "):");
  // Whole lines between row 188 and a margin of 10 rows at the foot, with the same line step as in
  // nameLines.
  const int lines = (kScreenHeight - 10 - 188) / (font.lineHeight() + 3);
  nameLines(raster, font, 20, 188, 600, lines, notAnswered, kText);
}

void drawAnswersHint(Raster& raster) {
  clearArea(raster, 20, 125, 639, 155);
  text(raster, 20, 125, "To close the answers, press Enter (with no estimate typed).");
  text(raster, 20, 140, "To end the tests, press ESC.");
}

// Both areas are cleared up to the right edge, since a new entry may be shorter than the old one;
// an empty `taken` wipes the earlier message.
void drawTrainerEntry(Raster& raster, const std::string& entry, const std::string& taken) {
  clearArea(raster, 236, 95, 639, 102);
  text(raster, 236, 95, entry);
  clearArea(raster, 20, 110, 639, 117);
  if (!taken.empty()) text(raster, 20, 110, "Taken: " + taken);
}

// Takes a copy because it sorts. For 2, 4, 10, 20 and q = 0.25 the position is 0.75, which gives 2
// + 0.75 * 2 = 3.5. q must lie from 0 to 1; at 1 the upper neighbour is held to the last value. No
// values give 0.
double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double at = q * static_cast<double>(values.size() - 1);
  const auto low = static_cast<size_t>(std::floor(at));
  const size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (at - static_cast<double>(low)) * (values[high] - values[low]);
}

double highAnswer(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Of 20 sorted answers, 0.95 * 19 = 18.05 picks index 18, the second highest. From two answers
  // on, the index stays below the last one.
  return values[static_cast<size_t>(std::floor(0.95 * static_cast<double>(values.size() - 1)))];
}

double stripTop(double truth, const std::vector<double>& answers) {
  return std::max(2 * truth, highAnswer(answers));
}

int answerLineX(double value, double top) {
  // A top of 0, as when the rate is 0 and there are no answers, would divide by zero; everything
  // then falls on the left end.
  if (!(top > 0)) return kLineLeft;
  // Values outside the scale land on its ends; 2.5 on a scale up to 10 gives 40 + 0.25 * 560 =
  // 180.
  const double f = std::clamp(value / top, 0.0, 1.0);
  return kLineLeft + static_cast<int>(std::lround(f * (kLineRight - kLineLeft)));
}

void drawClosedScreen(Raster& raster, int number, double truth, const std::vector<double>& answers,
                      int nextNumber) {
  raster.clearViewPort();
  text(raster, 20, 20,
       "Test " + std::to_string(number) + " closed: the rate was " + rateWithDecimal(truth) +
           " per second");
  text(raster, 20, 35,
       std::to_string(answers.size()) + (answers.size() == 1 ? " answer" : " answers"));
  const double top = stripTop(truth, answers);
  line(raster, kLineLeft, kAnswerLineY, kLineRight, kAnswerLineY, kText);
  for (int x : {kLineLeft, kLineRight})
    line(raster, x, kAnswerLineY - 3, x, kAnswerLineY + 3, kText);
  text(raster, kLineLeft - 4, kAnswerLineY + 10, "0");
  const std::string topText = shortValue(top);
  text(raster, kLineRight - textWidth(topText) + 4, kAnswerLineY + 10, topText);
  // Answers as points above the line, stacked where they fall together;
  // those beyond the scale are counted at its end.
  std::map<int, int> stacked;
  int beyond = 0;
  for (double a : answers) {
    // An answer equal to the top is still a point at the right end; just those above it go to the
    // arrow.
    if (a > top) {
      ++beyond;
      continue;
    }
    const int x = answerLineX(a, top);
    // Points share a stack when their x falls in the same five pixels: 180 and 184 do, 185 starts
    // the next. Each keeps its own x and rises 6 rows per level. From level 20 on they coincide at
    // row 112, below the upper end of the true rate's mark at row 90.
    const int level = stacked[x / 5]++;
    const int y = kAnswerLineY - 8 - 6 * std::min(level, 20);
    // A filled dot, large enough to be seen from the back of the room.
    raster.setColor(kText);
    for (int radius = 1; radius <= 3; ++radius) raster.circle(x, y, radius);
    raster.putPixel(x, y, kText);
  }
  if (beyond > 0) {
    const int y = kAnswerLineY - 8;
    line(raster, kLineRight + 6, y, kLineRight + 20, y, kText);
    for (int d = 1; d <= 4; ++d) {
      raster.putPixel(kLineRight + 20 - d, y - d, kText);
      raster.putPixel(kLineRight + 20 - d, y + d, kText);
    }
    const std::string count = std::to_string(beyond);
    text(raster, kScreenWidth - 4 - textWidth(count), y - 18, count);
  }
  // The true rate: a tall mark across the line, labelled above it, where
  // no other label is (it lies at most half way along the line).
  const int tx = answerLineX(truth, top);
  line(raster, tx, kAnswerLineY - 150, tx, kAnswerLineY + 6, kText, 3);
  centredText(raster, tx, kAnswerLineY - 166, "true rate " + rateWithDecimal(truth));
  // The room's median and the middle half of the answers, below the line.
  if (!answers.empty()) {
    // Skipped without answers, since quantile would give 0 and a median would be shown that
    // nobody's answers support. The median's mark comes after the bar so that it stays visible on
    // it.
    const double q1 = quantile(answers, 0.25), median = quantile(answers, 0.5),
                 q3 = quantile(answers, 0.75);
    const int y = kAnswerLineY + 40;
    filledBox(raster, answerLineX(q1, top), y - 3, answerLineX(q3, top), y + 3, kDim);
    line(raster, answerLineX(median, top), y - 7, answerLineX(median, top), y + 7, kText, 3);
    text(raster, 20, y + 20,
         "The room's median " + rateWithDecimal(median) + " (tall mark), the middle half " +
             rateWithDecimal(q1) + " to " + rateWithDecimal(q3) + " (bar)");
  }
  text(raster, 20, 405, "Press R to open the answers of this test again.");
  text(raster, 20, 420, "Press ESC to quit test.");
  text(raster, 20, 435, "Press any other key for test No. " + std::to_string(nextNumber) + ".");
}

namespace {

constexpr int kRoomTop = 75, kRoomBottom = 440, kRoomColumns = 2;

// At least 12 rows, so that the program's own texts beside the names do not touch when the names
// font is small.
int roomRowHeight(const NameFont& font) { return std::max(font.lineHeight() + 3, 12); }

}  // namespace

size_t roomScreenPage(const NameFont& font) {
  // Divides before multiplying, to count whole rows: at a row height of 19, 365 / 19 gives 19 rows
  // and two columns hold 38. drawRoomScreen pages by this same number, so both agree on where a
  // page ends.
  return static_cast<size_t>((kRoomBottom - kRoomTop) / roomRowHeight(font) * kRoomColumns);
}

void drawRoomScreen(Raster& raster, const std::vector<Seat>& seats, size_t selected,
                    const std::string& status, const NameFont& font) {
  raster.clearViewPort();
  const int n = static_cast<int>(seats.size());
  text(raster, 20, 20,
       "The room: " + std::to_string(n) + (n == 1 ? " participant" : " participants"));
  text(raster, 20, 35, "Up, Down, PgUp, PgDn choose; ESC or Enter: back to the menu.");
  text(raster, 20, 50, "X takes them out of the room, H hands their name to a new phone.");
  const int rowHeight = roomRowHeight(font);
  const int top = kRoomTop, rows = (kRoomBottom - top) / rowHeight;
  const int shown = static_cast<int>(roomScreenPage(font));
  // The page that holds the one chosen.
  const size_t first = seats.empty() ? 0 : selected / static_cast<size_t>(shown) * shown;
  for (int k = 0; k < shown && first + static_cast<size_t>(k) < seats.size(); ++k) {
    const Seat& seat = seats[first + static_cast<size_t>(k)];
    // The left column fills from top to bottom before the right one starts.
    const int x = 20 + (k / rows) * 310, y = top + (k % rows) * rowHeight;
    if (first + static_cast<size_t>(k) == selected) text(raster, x, y + 2, ">");
    font.draw(raster, x + 12, y, seat.name, seat.handedBack ? kDim : kText);
    const std::string count = seat.handedBack ? "waits" : std::to_string(seat.answers);
    text(raster, x + 290 - textWidth(count), y + 2, count, seat.handedBack ? kDim : kText);
  }
  if (seats.size() > static_cast<size_t>(shown))
    text(raster, 20, 440,
         "Page " + std::to_string(first / shown + 1) + " of " +
             std::to_string((seats.size() + shown - 1) / shown));
  font.draw(raster, 20, 452, status, kText);
}

void drawMarksPlot(Raster& raster, const std::vector<MarkFigures>& marks) {
  raster.clearViewPort();
  text(raster, 20, 10, "Continuous test: the true rate at each mark and the room's answers");
  const int left = 70, right = 600, upper = 50, lower = 380;
  double top = 0;
  std::vector<double> all;
  for (const MarkFigures& m : marks) {
    top = std::max(top, 2 * m.truth);
    all.insert(all.end(), m.answers.begin(), m.answers.end());
  }
  // The scale is common to all marks, so highAnswer looks at the answers of every mark together.
  top = std::max(top, highAnswer(all));
  // yOf divides by top, so it must not stay 0.
  if (!(top > 0)) top = 1;
  const auto yOf = [&](double v) {
    // Rows count downwards, so larger values get smaller y; anything above top is drawn at the
    // upper edge. With top 10, the value 5 gives 380 - 165 = 215.
    return lower - static_cast<int>(std::lround(std::min(v, top) / top * (lower - upper)));
  };
  const int n = static_cast<int>(marks.size());
  const auto xOf = [&](int i) {
    // A single mark goes in the middle, as n - 1 would be 0. Multiplying before dividing puts the
    // last mark exactly on the right end: with 8 marks, steps of 530 / 7 = 75 would stop at 595
    // instead of 600.
    return n == 1 ? (left + right) / 2 : left + i * (right - left) / (n - 1);
  };
  // Axes with their values.
  line(raster, left - 10, lower, right + 10, lower, kText);
  line(raster, left - 10, upper, left - 10, lower, kText);
  for (double v : {0.0, top / 2, top}) {
    // Rounded to a tenth first, so that 2.96 is labelled "3" and not "3.0".
    const std::string label = shortValue(std::round(v * 10) / 10);
    line(raster, left - 14, yOf(v), left - 10, yOf(v), kText);
    text(raster, left - 18 - textWidth(label), yOf(v) - 4, label);
  }
  // Mark labels, as many as fit side by side.
  const int spacing = n > 1 ? (right - left) / (n - 1) : right - left;
  // A label needs 48 pixels, five characters and a gap. With 31 marks the spacing is 17, and (48 +
  // 16) / 17 = 3 labels every third mark. The inner max guards against a spacing of 0 when marks
  // outnumber pixels.
  const int every = std::max(1, (6 * kCharWidth + spacing - 1) / std::max(spacing, 1));
  for (int i = 0; i < n; ++i) {
    line(raster, xOf(i), lower, xOf(i), lower + 3, kText);
    if (i % every == 0)
      centredText(raster, xOf(i), lower + 8, markText(marks[i].minute).substr(0, 5));
  }
  for (int i = 0; i < n; ++i) {
    const MarkFigures& m = marks[static_cast<size_t>(i)];
    const int x = xOf(i);
    // minmax_element on an empty list would give an end iterator that must not be read; a mark
    // without answers shows its true rate alone.
    if (!m.answers.empty()) {
      const auto [low, high] = std::minmax_element(m.answers.begin(), m.answers.end());
      line(raster, x - 2, yOf(*low), x - 2, yOf(*high), kDim, 1);
      line(raster, x + 2, yOf(*low), x + 2, yOf(*high), kDim, 1);
      filledBox(raster, x - 2, yOf(*low), x + 2, yOf(*low), kDim);
      filledBox(raster, x - 2, yOf(*high), x + 2, yOf(*high), kDim);
      const int my = yOf(quantile(m.answers, 0.5));
      filledBox(raster, x - 7, my - 1, x + 7, my + 1, kText);
    }
    // Drawn after the frame and median, so the true rate's line lies on top of them.
    if (i > 0)
      line(raster, xOf(i - 1), yOf(marks[static_cast<size_t>(i) - 1].truth), x, yOf(m.truth), kText,
           3);
    raster.setColor(kText);
    for (int r = 1; r <= 3; ++r) raster.circle(x, yOf(m.truth), r);
  }
  text(raster, 20, 405, "Thick line and dots: the true rate.  Short bar: the room's median.");
  text(raster, 20, 420, "Grey frame: the range of the room's answers.");
  text(raster, 20, 450, "Press any key for the menu.");
}

// Expects people in display order and shows each place as given, without ranking again. Place 0
// means unranked: those names go to the list at the foot, with their number of answers.
void drawStandings(Raster& raster, const std::vector<PersonResult>& people, int entries,
                   const NameFont& font) {
  raster.clearViewPort();
  text(raster, 20, 10, "Standings, by mean squared error of those who answered");
  text(raster, 20, 25,
       "at least half of the " + std::to_string(entries) +
           (entries == 1 ? " test and mark:" : " tests and marks:"));
  const int rowHeight = std::max(font.lineHeight() + 2, 12);
  const int top = 45, bottomRanked = 380;
  const int rows = (bottomRanked - top) / rowHeight;
  std::vector<std::string> others;
  int k = 0, left = 0;
  for (const PersonResult& p : people) {
    if (p.place == 0) {
      others.push_back(p.name + " (" + std::to_string(p.answers) + ")");
      continue;
    }
    if (k >= rows * 2) {
      // The loop goes on after both columns are full, because people with place 0 may still follow
      // and have to be collected.
      ++left;
      continue;
    }
    const int x = 20 + (k / rows) * 310, y = top + (k % rows) * rowHeight;
    const std::string place = std::to_string(p.place) + ".";
    text(raster, x + 24 - textWidth(place), y + 2, place);
    font.draw(raster, x + 32, y, p.name, kText);
    const std::string rms = rateWithDecimal(p.rmsError) + " %";
    text(raster, x + 290 - textWidth(rms), y + 2, rms);
    ++k;
  }
  if (k == 0) text(raster, 20, top + 2, "Nobody answered half of them.");
  if (left > 0) text(raster, 20, bottomRanked, "and " + std::to_string(left) + " more");
  if (!others.empty()) {
    text(raster, 20, 395, "Fewer answers (their number):");
    // Two lines are all that fit above the closing text; nameLines counts the rest.
    nameLines(raster, font, 20, 410, 600, 2, others, kText);
  }
  text(raster, 20, 455, "Press any key to close the window.");
}

}  // namespace zerath::classroom
