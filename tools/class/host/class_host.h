#pragma once
// The program in a class: the room follows the program's screens and runs,
// and whatever the server received is served on the program's own thread,
// between ticks and while the program waits for the trainer's keys.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "class/host/projector.h"
#include "class/room/mailbox.h"
#include "class/room/room.h"
#include "class/room/session_results.h"
#include "engine/audience.h"
#include "platform/platform.h"

namespace zerath::classroom {

class ClassHost : public Audience {
 public:
  // folder: the session folder (it exists); results are written there.
  ClassHost(Platform& base, Room& room, Mailbox& mailbox, JoinSign sign, std::string folder);
  ClassHost(const ClassHost&) = delete;
  ClassHost& operator=(const ClassHost&) = delete;
  ~ClassHost() override;

  // The platform the program runs on in a class: the base one with the
  // keyboard that serves the room.
  Platform& platform() { return platform_; }

  // Serves the requests waiting; called on the program's thread.
  void pump();
  // Called after every pump, on the program's thread (tests hold the
  // program at a moment with it while their participants answer).
  void setAfterPump(std::function<void()> f) { afterPump_ = std::move(f); }
  // Called once the results are stored, before the program ends (the
  // participants fetch their blocks meanwhile).
  void setAfterStore(std::function<void()> f) { afterStore_ = std::move(f); }
  const std::vector<PersonResult>& stored() const { return stored_; }
  const Room& room() const { return room_; }
  // The code a join must carry (it is on the projector and the console).
  const std::string& roomCode() const { return sign_.roomCode; }

  void welcomeShown(const Options& options) override;
  void calibrationDone(const Date& date, const TimeOfDay& time) override;
  void menuShown() override;
  void continuousStartShown() override;
  void menuChosen(int choice) override;
  void promptShown(std::string_view text) override;
  void runStarted(const RunStart& start) override;
  void tickDone(int32_t run, int32_t tick) override;
  void runEnded(int32_t run, int32_t tick, RunEnding how) override;
  void meteorsShown(int index, const TestResult& result) override;
  void estimateRecorded(int index, double simulated, double estimated) override;
  std::optional<int> collectSingleTest(World& world, int number, double simulated) override;
  std::optional<int> storeResults() override;

 private:
  class Keys;
  enum class Live { None, Sign, Answers, Room };
  void showSign();
  void redrawLive();
  void trainerKey(World& world, int number, int key, std::string& entry, std::string& taken);
  // The trainer's evening, in the host's own screens (trainer_screens.cpp).
  int readWhole(bool& extended);
  bool menuKey(int key);
  void roomScreen();
  void marksPlot();
  void standings();
  // The answers' keys until they close; true when Escape closed them.
  bool answerLoop(World& world, int number, std::string& entry, std::string& taken);

  Platform& base_;
  Room& room_;
  Mailbox& mailbox_;
  JoinSign sign_;
  NameFont font_;
  std::string folder_;
  std::unique_ptr<Keys> keys_;
  Platform platform_;
  // The run in progress, as its start told it.
  std::optional<RunKind> run_;
  int speed_ = 1;
  int minutes_ = 0;
  Live live_ = Live::None;
  uint64_t drawnVersion_ = 0;
  bool pumping_ = false;
  bool inAfterPump_ = false;
  bool atMenu_ = false;
  bool afterZero_ = false;
  int plottedMarks_ = 0;  // the continuous tests whose plot was shown
  size_t roomSelected_ = 0;
  std::string roomStatus_;
  std::function<void()> afterPump_, afterStore_;
  std::vector<PersonResult> stored_;
};

}  // namespace zerath::classroom
