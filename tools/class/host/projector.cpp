#include "class/host/projector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "class/room/names.h"
#include "display/text.h"

namespace zerath::classroom {

namespace {

constexpr int kText = 15;
constexpr int kQrScale = 4;
constexpr int kQrX = 20;
constexpr int kSignTextX = 200;
constexpr int kLineLeft = 40;
constexpr int kLineRight = 600;
constexpr size_t kShownAddresses = 4;

void clearArea(Raster& raster, int x1, int y1, int x2, int y2) {
  const int saved = raster.getColor();
  const int thickness = raster.getLineThickness();
  raster.setLineStyle(1);
  raster.setColor(0);
  for (int y = y1; y <= y2; ++y) raster.line(x1, y, x2, y);
  raster.setColor(saved);
  raster.setLineStyle(thickness);
}

void text(Raster& raster, int x, int y, const std::string& s) {
  raster.setColor(kText);
  drawText(raster, static_cast<int16_t>(x), static_cast<int16_t>(y), s);
}

// Whole numbers without decimals, others with one.
std::string shortValue(double v) {
  char t[32];
  if (std::fabs(v - std::round(v)) < 1e-9)
    std::snprintf(t, sizeof t, "%.0f", v);
  else
    std::snprintf(t, sizeof t, "%.1f", v);
  return t;
}

}  // namespace

std::string rateWithDecimal(double rate) {
  char t[32];
  std::snprintf(t, sizeof t, "%.1f", rate);
  return t;
}

JoinSign makeJoinSign(std::vector<std::string> addresses) {
  JoinSign sign;
  sign.addresses = std::move(addresses);
  if (!sign.addresses.empty()) sign.code = makeQrCode(sign.addresses.front());
  return sign;
}

namespace {

// The latest names that fit on `lines` lines of `width` characters, newest last.
std::vector<std::string> latestNames(const std::vector<std::string>& names, size_t width,
                                     size_t lines) {
  std::vector<std::string> out(1);
  for (size_t i = names.size(); i-- > 0;) {
    const std::string name = projectorName(names[i]);
    std::string& line = out.back();
    if (line.empty() || line.size() + 2 + name.size() <= width) {
      line = line.empty() ? name : name + ", " + line;
      continue;
    }
    if (out.size() == lines) break;
    out.push_back(name);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

void drawJoinSign(Raster& raster, const JoinSign& sign, const std::vector<std::string>& names) {
  const int joined = static_cast<int>(names.size());
  const int saved = raster.getColor();
  clearArea(raster, 0, kJoinSignTop, 470, kScreenHeight - 1);
  drawQrCode(raster, sign.code, kQrX, kJoinSignTop + 4, kQrScale, kText);
  int y = kJoinSignTop + 12;
  if (sign.addresses.empty()) {
    text(raster, kSignTextX, y, "No network address: nobody can join.");
  } else {
    text(raster, kSignTextX, y, "Join on your phone:");
    for (size_t i = 0; i < sign.addresses.size() && i < kShownAddresses; ++i)
      text(raster, kSignTextX, y += 15, sign.addresses[i]);
  }
  text(raster, kSignTextX, kJoinSignTop + 105,
       std::to_string(joined) + (joined == 1 ? " participant joined" : " participants joined"));
  y = kJoinSignTop + 120;
  for (const std::string& line : latestNames(names, (470 - kSignTextX) / 8, 3)) {
    text(raster, kSignTextX, y, line);
    y += 12;
  }
  raster.setColor(saved);
}

void drawAnswersScreen(Raster& raster, int number) {
  raster.clearViewPort();
  text(raster, 20, 20, "Test " + std::to_string(number) + ": type your estimate on your phone");
  text(raster, 20, 65, "Press any key to close the answers, ESC to end the tests");
  text(raster, 20, 95, "Your own estimate (Enter): ");
}

void drawAnswerCount(Raster& raster, int answers, int joined) {
  clearArea(raster, 20, 35, 639, 42);
  text(raster, 20, 35,
       std::to_string(answers) + " of " + std::to_string(joined) +
           (joined == 1 ? " participant answered" : " participants answered"));
}

void drawTrainerEntry(Raster& raster, const std::string& entry, const std::string& taken) {
  clearArea(raster, 236, 95, 639, 102);
  text(raster, 236, 95, entry);
  clearArea(raster, 20, 110, 639, 117);
  if (!taken.empty()) text(raster, 20, 110, "Taken: " + taken);
}

int answerLineX(double value, double top) {
  if (!(top > 0)) return kLineLeft;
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
  double top = truth;
  for (double a : answers) top = std::max(top, a);
  raster.setColor(kText);
  raster.setLineStyle(1);
  raster.line(kLineLeft, kAnswerLineY, kLineRight, kAnswerLineY);
  for (int x : {kLineLeft, kLineRight}) raster.line(x, kAnswerLineY - 3, x, kAnswerLineY + 3);
  text(raster, kLineLeft - 4, kAnswerLineY + 10, "0");
  const std::string topText = shortValue(top);
  text(raster, kLineRight - 8 * static_cast<int>(topText.size()) + 4, kAnswerLineY + 10, topText);
  // Answers as points above the line, stacked where they fall together.
  std::map<int, int> stacked;
  for (double a : answers) {
    const int x = answerLineX(a, top);
    const int level = stacked[x / 5]++;
    const int y = kAnswerLineY - 8 - 6 * std::min(level, 20);
    // A filled dot, large enough to be seen from the back of the room.
    for (int radius = 1; radius <= 3; ++radius) raster.circle(x, y, radius);
    raster.putPixel(x, y, kText);
  }
  // The true rate: a tall mark across the line, its value below.
  const int tx = answerLineX(truth, top);
  raster.setLineStyle(3);
  raster.line(tx, kAnswerLineY - 150, tx, kAnswerLineY + 25);
  raster.setLineStyle(1);
  const std::string truthText = rateWithDecimal(truth);
  text(raster, tx - 4 * static_cast<int>(truthText.size()), kAnswerLineY + 32, truthText);
  text(raster, 20, 420, "Press ESC to quit test.");
  text(raster, 20, 435, "Press any other key for test No. " + std::to_string(nextNumber) + ".");
}

}  // namespace zerath::classroom
