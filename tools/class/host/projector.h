#pragma once
// What the class adds to the projector's picture, in the program's font.
#include <string>
#include <vector>

#include "class/host/qr_code.h"
#include "core/raster.h"

namespace zerath::classroom {

// Where participants join: the first address also as a QR code, which
// carries the room code in its query (the page sends it with the join).
struct JoinSign {
  std::vector<std::string> addresses;  // "http://192.168.1.5:8080/"
  std::string roomCode;                // "K7PX2M"
  QrCode code;                         // of the first address with "?room=CODE"
};
JoinSign makeJoinSign(std::vector<std::string> addresses, std::string roomCode);
// An address with the room code in its query.
std::string roomAddress(const std::string& address, const std::string& roomCode);

// The join sign, the count of participants and the names of the latest
// (as the font draws them) in the lower left of the screen, below the
// texts of the welcome, instructions and menu screens (none of which
// reaches below row 300); the area is cleared first.
void drawJoinSign(Raster& raster, const JoinSign& sign, const std::vector<std::string>& names);
// The area drawJoinSign covers, for tests: rows from kJoinSignTop down.
constexpr int kJoinSignTop = 312;

// The answers screen of single test `number`: the count is redrawn alone.
void drawAnswersScreen(Raster& raster, int number);
void drawAnswerCount(Raster& raster, int answers, int joined);
// The trainer's own entry while typing, and the estimate taken from it.
void drawTrainerEntry(Raster& raster, const std::string& entry, const std::string& taken);

// After the close: the true rate and every answer as a point on a line
// from 0 to the largest value, the true rate marked.
void drawClosedScreen(Raster& raster, int number, double truth, const std::vector<double>& answers,
                      int nextNumber);
// The x of a value on the answers' line, for tests.
int answerLineX(double value, double top);
constexpr int kAnswerLineY = 240;

std::string rateWithDecimal(double rate);

}  // namespace zerath::classroom
