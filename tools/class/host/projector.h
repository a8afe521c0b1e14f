#pragma once
// What the class adds to the projector's picture: the program's font for
// its own texts, the names font for participants' names.
#include <string>
#include <vector>

#include "class/host/name_font.h"
#include "class/host/qr_code.h"
#include "class/room/room.h"
#include "class/room/session_results.h"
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

// The join sign, the key of the room screen, the count of participants
// and the names of the latest in the lower left of the screen, below the
// texts of the welcome, instructions and menu screens (none of which
// reaches below row 300); the area is cleared first.
void drawJoinSign(Raster& raster, const JoinSign& sign, const std::vector<std::string>& names,
                  const NameFont& font);
// The area drawJoinSign covers, for tests: rows from kJoinSignTop down.
constexpr int kJoinSignTop = 312;
// The menu key of the room screen, as the sign names it.
constexpr int kRoomKey = 'r';

// The continuous test's start screen in a class: the lines that tell how
// the estimates are asked say that the phones ask at every mark.
void drawClassContinuousStart(Raster& raster);

// The answers screen of single test `number`; the count and the names of
// those who have not answered are redrawn alone.
void drawAnswersScreen(Raster& raster, int number);
void drawAnswerCount(Raster& raster, int answers, int joined,
                     const std::vector<std::string>& notAnswered, const NameFont& font);
// Shown when a key that does not close the answers is pressed.
void drawAnswersHint(Raster& raster);
// The trainer's own entry while typing, and the estimate taken from it.
void drawTrainerEntry(Raster& raster, const std::string& entry, const std::string& taken);

// The 95th percentile of the answers, as the order statistic at or below
// it: a single answer far above the others never sets it.
double highAnswer(std::vector<double> values);
// The strip's scale: up to twice the true rate or the 95th percentile of
// the answers, whichever is larger.
double stripTop(double truth, const std::vector<double>& answers);
// The q-quantile of the values (linear between order statistics).
double quantile(std::vector<double> values, double q);
// After the close: every answer as a point on a line from 0 to the
// strip's top (those beyond as an arrow with their count), the true rate
// marked and labelled, the room's median and middle half below the line.
void drawClosedScreen(Raster& raster, int number, double truth, const std::vector<double>& answers,
                      int nextNumber);
// The x of a value on the answers' line, for tests.
int answerLineX(double value, double top);
constexpr int kAnswerLineY = 240;

// The room screen: every participant with their answers, `selected` (an
// index into seats) marked, `status` a sentence at the foot.
void drawRoomScreen(Raster& raster, const std::vector<Seat>& seats, size_t selected,
                    const std::string& status, const NameFont& font);
// How many participants one page of the room screen lists.
size_t roomScreenPage(const NameFont& font);

// After a continuous test: the true rate at each mark against the room's
// median and range of answers.
void drawMarksPlot(Raster& raster, const std::vector<MarkFigures>& marks);

// The standings at the end, in the order rankPeople gives.
void drawStandings(Raster& raster, const std::vector<PersonResult>& people, int entries,
                   const NameFont& font);

std::string rateWithDecimal(double rate);

}  // namespace zerath::classroom
