// The host's own screens of the trainer's evening: the answers' keys, the
// room screen, the plot after a continuous test and the standings.
#include <algorithm>

#include "activities/prompt.h"
#include "class/host/class_host.h"
#include "engine/world.h"
#include "platform/keyboard.h"

namespace zerath::classroom {

namespace {

// Second codes of extended keys. They overlap with letters (72 is also 'H', 83 is 'S'), so each is
// compared only when `extended` is true.
constexpr int kUp = 72, kDown = 80, kPageUp = 73, kPageDown = 81, kDelete = 83;

// The picture under a screen of the host's, put back when it is done.
class SavedPicture {
 public:
  explicit SavedPicture(Raster& raster)
      : raster_(raster),
        pixels_(raster.pixels()),
        colour_(raster.getColor()),
        thickness_(raster.getLineThickness()) {}
  ~SavedPicture() {
    // Rows lie one after another in the copy, so the pixel at (x, y) is at y * kScreenWidth + x.
    // Colour and thickness go back too, so later drawing goes on as before.
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        raster_.putPixel(x, y, pixels_[static_cast<size_t>(y) * kScreenWidth + x]);
    raster_.setColor(colour_);
    raster_.setLineStyle(thickness_);
  }

 private:
  Raster& raster_;
  std::array<uint8_t, kScreenWidth * kScreenHeight> pixels_;
  int colour_, thickness_;
};

bool isYes(int key, bool extended) { return !extended && (key == 'y' || key == 'Y'); }

}  // namespace

// A first read of 0 announces an extended key, and a second read fetches its code: 0 then 72 gives
// 72 with `extended` true. Stopping after the 0 would leave the 72 to be taken as an 'H'.
int ClassHost::readWhole(bool& extended) {
  int key = platform_.keyboard.readKey();
  extended = key == 0;
  if (extended) key = platform_.keyboard.readKey();
  return key;
}

// Returns true when Escape leaves and false when Enter closes an empty entry. Enter after typed
// text goes to trainerKey instead; a key that cannot edit only brings up the hint.
bool ClassHost::answerLoop(World& world, int number, std::string& entry, std::string& taken) {
  for (;;) {
    bool extended = false;
    const int key = readWhole(extended);
    if (!extended && key == kKeyEscape) return true;
    // Enter closes once nothing is typed: a stray key closes nothing.
    if (!extended && key == kKeyEnter && entry.empty()) return false;
    const bool editing = !extended && (key == kKeyEnter || editsEntry(key));
    if (editing)
      trainerKey(world, number, key, entry, taken);
    else
      drawAnswersHint(base_.raster);
  }
}

// True means the key was used up by the room screen. '0' shows the standings but still returns
// false, so the caller goes on to handle it.
bool ClassHost::menuKey(int key) {
  if (!atMenu_) return false;
  if (key == kRoomKey || key == 'R') {
    roomScreen();
    return true;
  }
  if (key == '0') standings();
  return false;
}

void ClassHost::roomScreen() {
  Raster& raster = base_.raster;
  {
    // The block ends before the join sign is drawn: the destructor puts the menu back first, and
    // would otherwise paint over the new sign.
    SavedPicture menu(raster);
    atMenu_ = false;
    live_ = Live::Room;
    roomSelected_ = 0;
    roomStatus_.clear();
    for (;;) {
      redrawLive();
      bool extended = false;
      const int key = readWhole(extended);
      const std::vector<Seat> seats = room_.seats();
      roomStatus_.clear();
      if (!extended && (key == kKeyEscape || key == kKeyEnter)) break;
      if (extended && key == kUp && roomSelected_ > 0) --roomSelected_;
      if (extended && key == kDown && roomSelected_ + 1 < seats.size()) ++roomSelected_;
      const size_t page = roomScreenPage(font_);
      // The index is unsigned, so the step is cut to what is left: from 3 with a page of 10 it
      // goes to 0 and does not wrap.
      if (extended && key == kPageUp) roomSelected_ -= std::min(roomSelected_, page);
      // Stops at the last seat: from 5 with a page of 10 and 12 seats, min(15, 11) gives 11. An
      // empty room is kept out because size() - 1 would wrap.
      if (extended && key == kPageDown && !seats.empty())
        roomSelected_ = std::min(roomSelected_ + page, seats.size() - 1);
      // With no seats, or fewer than before, the index may point past the end; the key is then
      // ignored.
      if (roomSelected_ >= seats.size()) continue;
      // Taken before the question, so the answer applies to the person named in it even if the
      // room changes meanwhile.
      const Seat seat = seats[roomSelected_];
      const bool removing =
          (!extended && (key == 'x' || key == 'X')) || (extended && key == kDelete);
      const bool handing = !extended && (key == 'h' || key == 'H') && !seat.handedBack;
      if (!removing && !handing) continue;
      roomStatus_ = removing
                        ? "Take " + seat.name + " out of the room? Y: yes, other keys: no."
                        : "Hand the name " + seat.name + " to a new phone? Y: yes, other keys: no.";
      redrawLive();
      const int answer = readWhole(extended);
      if (!isYes(answer, extended)) {
        roomStatus_.clear();
        continue;
      }
      std::string why;
      if (removing) {
        room_.remove(seat.id);
        roomStatus_ = seat.name + " is out of the room; the answers stay in the journal.";
      } else {
        room_.handBack(seat.id);
        roomStatus_ = "The new phone joins with the name " + seat.name + ".";
      }
      room_.flush(why);
      mailbox_.publish(room_);
    }
    live_ = Live::None;
  }
  atMenu_ = true;
  live_ = Live::Sign;
  drawJoinSign(raster, sign_, room_.names(), font_);
  drawnVersion_ = room_.version();
}

// Shows each ended test's plot once: with plottedMarks_ at 1 and two tests ended it draws, and a
// repeated call returns at once. Empty marks return before the count is stored, so a later call
// can still draw.
void ClassHost::marksPlot() {
  if (room_.continuousEnded() == plottedMarks_ || room_.lastMarks().empty()) return;
  plottedMarks_ = room_.continuousEnded();
  SavedPicture menu(base_.raster);
  const Live before = live_;
  live_ = Live::None;
  mailbox_.publish(room_);
  drawMarksPlot(base_.raster, room_.lastMarks());
  bool extended = false;
  readWhole(extended);
  live_ = before;
}

// Unlike the other screens, this one puts nothing back: the table stays on the raster, and atMenu_
// stays false.
void ClassHost::standings() {
  atMenu_ = false;
  live_ = Live::None;
  // Whatever waits is taken before the standings are made.
  mailbox_.serve(room_);
  drawStandings(base_.raster, room_.standings(), answeredEntries(room_.record()), font_);
  bool extended = false;
  readWhole(extended);
}

}  // namespace zerath::classroom
