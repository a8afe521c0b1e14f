#pragma once
// The room of a class: who has joined, what is open for an answer, what
// each participant sees.  Touched only by the program's own thread; the
// server hands it what it received (class/room/mailbox.h).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "class/room/journal.h"
#include "class/room/session_record.h"
#include "class/room/session_results.h"

namespace zerath::classroom {

constexpr size_t kMaxParticipants = 200;

// The answer to a participant's request: an HTTP status and, unless 200,
// a sentence for their screen.
struct Outcome {
  int status = 200;
  std::string error;
};

enum class Phase { Watch, Training, Answer, Closed, Mark, Ended };

// A participant as the trainer's room screen lists them.
struct Seat {
  int id = 0;
  std::string name;
  int answers = 0;
  bool handedBack = false;  // the name waits for a new device
};

// One mark of a continuous test as the room answered it.
struct MarkFigures {
  int minute = 0;
  double truth = 0;
  std::vector<double> answers;  // from the devices
};
class Room {
 public:
  // newToken makes a fresh token for every join (random in the program).
  Room(Journal& journal, std::string trainerName, std::function<std::string()> newToken);

  // --- what participants ask ---
  // A known token gets its own participant back whatever the name; else
  // the name is checked and the new participant's token put in `token`.
  Outcome join(std::string& token, std::string_view rawName);
  Outcome answer(const std::string& token, std::string_view text);
  bool knows(const std::string& token) const { return byToken_.count(token) > 0; }

  // --- what the program tells it ---
  void settings(const Options& options);
  void started(const Date& date, const TimeOfDay& time);
  void watch();
  void training(double rate);
  // A single test's answers open: test `number`, results entry `entry`.
  void openTest(int number, int entry, double simulated);
  void trainerAnswer(int entry, double estimate);
  // What the run of an entry showed, for the detailed records.
  void meteorsShown(int entry, const TestResult& result);
  void closeTest();
  // The answers of the single test just closed open again (until the next
  // test starts); false when there is none to reopen.
  bool reopenTest();
  // A continuous test: entries firstEntry .. firstEntry + n - 1 with their rates.
  void startContinuous(int firstEntry, const std::vector<double>& simulated);
  // The clock reached the mark of minute `minute` (from 1).
  void reachMark(int minute);
  // The continuous test is over after `minutes` marks: answers close,
  // the minutes nobody answered are told.
  void endContinuous(int minutes);
  // The trainer quit; blocks[token] is each participant's results block.
  void end(std::unordered_map<std::string, std::string> blocks);

  // --- the trainer's room screen ---
  std::vector<Seat> seats() const;
  // Takes a participant out: their seat and name are free again, their
  // answers stay in the journal marked as removed, their device is told.
  void remove(int id);
  // The participant's name waits for a new device: the old one's token
  // stops working, and the next device to join with the name takes the
  // participant over with their answers.
  void handBack(int id);

  // Lines waiting in the journal are written; false with the reason.
  bool flush(std::string& why) { return journal_.flush(why); }
  // The same without waiting: `done` once the lines are on the disk.
  void flushThen(std::function<void(bool saved)> done) { journal_.flushThen(std::move(done)); }

  // --- what is shown ---
  Phase phase() const { return phase_; }
  // Participants on their devices (the trainer is not counted).
  int joined() const;
  // Answers from devices to what is open (or was closed last).
  int answersToCurrent() const;
  // The estimates of the entry just closed, the trainer's included.
  std::vector<double> answersTo(int entry) const;
  // The marks of the continuous test reached so far.
  int marks() const { return marks_; }
  const SessionRecord& record() const { return record_; }
  // Names of the participants on devices, in joining order.
  std::vector<std::string> names() const;
  // Names of the participants on devices without an answer to what is open.
  std::vector<std::string> notAnswered() const;
  // The marks of the continuous test that ended last, and how many
  // continuous tests have ended.
  const std::vector<MarkFigures>& lastMarks() const { return lastMarks_; }
  int continuousEnded() const { return continuousEnded_; }
  // Everyone with answers or a device, in the order of the standings.
  std::vector<PersonResult> standings() const;
  const std::string& tokenOf(int id) const { return people_[static_cast<size_t>(id)].token; }
  // The tokens of the devices in the room, and of those taken back.
  std::vector<std::string> tokens() const;
  std::vector<std::string> goneTokens() const;

  // The STATE of a participant as JSON; `{"joined":false,...}` for a token
  // that is not known.  Its version grows whenever the rest of it changes.
  std::string stateJson(const std::string& token);
  std::optional<std::string> resultsBlock(const std::string& token) const;
  std::optional<std::string> nameOf(const std::string& token) const;
  // Grows with every change that can alter what anyone sees.
  uint64_t version() const { return version_; }

 private:
  struct Live {
    std::string token;
    std::string message;
    std::vector<std::string> report;  // per mark, after a continuous test
    std::string place;                // in the standings, after the end
    std::string lastShown;            // the state without its version, as last shown
    uint64_t version = 0;
  };
  void commit(const std::string& line);
  std::string lineFor(int id) const;
  std::string closedItem() const;
  void changed() { ++version_; }
  bool present(size_t id) const { return id > 0 && !record_.people[id].removed; }
  void reportMarks(int minutes);
  void rankAtEnd();

  Journal& journal_;
  std::function<std::string()> newToken_;
  SessionRecord record_;
  std::vector<Live> people_;
  std::unordered_map<std::string, int> byToken_;
  std::map<std::string, int> byName_;  // nameKey -> id
  std::unordered_map<std::string, std::string> blocks_;
  // Tokens no longer valid, with what their device is told.
  std::unordered_map<std::string, std::string> goneTokens_;
  std::vector<MarkFigures> lastMarks_;
  int continuousEnded_ = 0;

  Phase phase_ = Phase::Watch;
  std::string shared_ = "Watch the sky";  // the line when it is everyone's
  int entry_ = 0;                         // open, or closed last
  int testNumber_ = 0;
  bool lastWasMark_ = false;
  int continuousFirst_ = 0;
  int marks_ = 0;
  uint64_t version_ = 1;
};

// The mark of minute m as the program's clock shows it: "04:30:00" for m = 5.
std::string markText(int minute);

}  // namespace zerath::classroom
