#include "class/host/class_host.h"

#include <optional>
#include <unordered_map>

#include "activities/dialogue.h"
#include "activities/prompt.h"
#include "core/minute_marks.h"
#include "engine/run_start_text.h"
#include "platform/keyboard.h"

namespace zerath::classroom {

namespace {

// How long a wait for the trainer's key sleeps between two looks at the
// room: short enough that an answer is acknowledged at once.
constexpr int kIdleMillis = 5;

}  // namespace

// The keyboard serves the room while it waits for the trainer.
class ClassHost::Keys : public Keyboard {
 public:
  Keys(ClassHost& host, Keyboard& inner) : host_(host), inner_(inner) {}
  bool keyPressed() override {
    host_.pump();
    return inner_.keyPressed();
  }
  int readKey() override {
    for (;;) {
      const int key = readInner();
      // The second code of an extended key is a scan code, not a character.
      const bool scanCode = host_.afterZero_;
      host_.afterZero_ = key == 0 && !scanCode;
      if (scanCode || !host_.menuKey(key)) return key;
    }
  }
  // The next key, serving the room meanwhile.
  int readInner() {
    for (;;) {
      host_.pump();
      if (inner_.keyPressed()) return inner_.readKey();
      host_.base_.display.present();
      host_.base_.clock.waitMillis(kIdleMillis);
    }
  }

 private:
  ClassHost& host_;
  Keyboard& inner_;
};

ClassHost::ClassHost(Platform& base, Room& room, Mailbox& mailbox, JoinSign sign,
                     std::string folder)
    : base_(base),
      room_(room),
      mailbox_(mailbox),
      sign_(std::move(sign)),
      font_(debianNameFonts()),
      folder_(std::move(folder)),
      keys_(std::make_unique<Keys>(*this, base.keyboard)),
      platform_{base.raster,  base.display, *keys_,       base.clock,
                base.speaker, base.console, base.observer} {
  if (!font_.real())
    base.console.writeLine(
        "zerath-class: no font for names (install fonts-dejavu-core): the projector shows "
        "characters beyond ASCII as boxes.");
  mailbox_.publish(room_);
}

ClassHost::~ClassHost() = default;

void ClassHost::pump() {
  if (pumping_) return;
  pumping_ = true;
  mailbox_.serve(room_);
  if (room_.version() != drawnVersion_) redrawLive();
  pumping_ = false;
  // The hook may pump again itself (a test holding the program at a moment).
  if (afterPump_ && !inAfterPump_) {
    inAfterPump_ = true;
    afterPump_();
    inAfterPump_ = false;
  }
}

void ClassHost::redrawLive() {
  drawnVersion_ = room_.version();
  Raster& raster = base_.raster;
  if (live_ == Live::Sign) drawJoinSign(raster, sign_, room_.names(), font_);
  if (live_ == Live::Answers)
    drawAnswerCount(raster, room_.answersToCurrent(), room_.joined(), room_.notAnswered(), font_);
  if (live_ == Live::Room) drawRoomScreen(raster, room_.seats(), roomSelected_, roomStatus_, font_);
}

void ClassHost::showSign() {
  live_ = Live::Sign;
  drawJoinSign(base_.raster, sign_, room_.names(), font_);
  drawnVersion_ = room_.version();
  mailbox_.publish(room_);
}

void ClassHost::welcomeShown(const Options& options) {
  room_.settings(options);
  showSign();
}

void ClassHost::calibrationDone(const Date& date, const TimeOfDay& time) {
  room_.started(date, time);
  showSign();
}

void ClassHost::menuShown() {
  room_.watch();
  // After a continuous test, and after the trainer's own estimates, the room sees the marks.
  marksPlot();
  atMenu_ = true;
  showSign();
}

void ClassHost::continuousStartShown() {
  drawClassContinuousStart(base_.raster);
  showSign();
}

void ClassHost::menuChosen(int) {
  live_ = Live::None;
  atMenu_ = false;
}

void ClassHost::promptShown(std::string_view) { live_ = Live::None; }

void ClassHost::runStarted(const RunStart& start) {
  run_ = start.kind;
  speed_ = start.options.speed;
  minutes_ = static_cast<int>(start.minuteRates.size());
  if (start.kind == RunKind::Training) room_.training(start.rate);
  if (start.kind == RunKind::SingleTest) room_.watch();
  if (start.kind == RunKind::ContinuousTest)
    room_.startContinuous(start.firstEntry, start.minuteRates);
  mailbox_.publish(room_);
  mailbox_.feed().runStarted(start.run, runStartJson(start));
}

void ClassHost::runEnded(int32_t run, int32_t tick, RunEnding how) {
  mailbox_.feed().runEnded(run, tick, how);
  if (run_ == RunKind::Training) room_.watch();
  run_.reset();
  mailbox_.publish(room_);
}

// A single test's entry is opened in the room only after its run: its
// counts follow there (collectSingleTest).
void ClassHost::meteorsShown(int index, const TestResult& result) {
  room_.meteorsShown(index, result);
}

void ClassHost::estimateRecorded(int index, double, double estimated) {
  room_.trainerAnswer(index, estimated);
  mailbox_.publish(room_);
}

void ClassHost::tickDone(int32_t run, int32_t tick) {
  // The tick is on the trainer's window now: its moment, before anything else.
  if (run_) mailbox_.feed().tickShown(run, tick);
  live_ = Live::None;
  if (run_ == RunKind::ContinuousTest) {
    // The mark of minute m is at (m - 1):30:00 of the run's clock.
    const int64_t marks = marksReached(int64_t{speed_} * tick);
    if (marks > 0 && marks <= minutes_) room_.reachMark(static_cast<int>(marks));
    mailbox_.publish(room_);
  }
  pump();
}

void ClassHost::trainerKey(World& world, int number, int key, std::string& entry,
                           std::string& taken) {
  if (key == kKeyEnter) {
    std::optional<double> value = convertEntry(entry, NumberKind::Decimal);
    if (value && isValidEstimate(*value)) {
      recordEstimate(world, number, *value, entry);
      taken = entry;
    }
    entry.clear();
  } else {
    applyEntryKey(entry, key, kEstimateLength);
  }
  drawTrainerEntry(base_.raster, entry, taken);
}

std::optional<int> ClassHost::collectSingleTest(World& world, int number, double truth) {
  room_.openTest(number, number, truth);
  room_.meteorsShown(number, world.results[static_cast<size_t>(number - 1)]);
  std::string entry, taken;
  for (;;) {
    drawAnswersScreen(base_.raster, number);
    drawTrainerEntry(base_.raster, entry, taken);
    live_ = Live::Answers;
    redrawLive();
    mailbox_.publish(room_);
    const bool escape = answerLoop(world, number, entry, taken);
    live_ = Live::None;
    room_.closeTest();
    mailbox_.publish(room_);
    drawClosedScreen(base_.raster, number, truth, room_.answersTo(number), number + 1);
    bool extended = false;
    const int next = readWhole(extended);
    // R opens the answers again; any other key goes on as the screen says.
    if (!extended && (next == 'r' || next == 'R') && room_.reopenTest()) continue;
    return escape ? kKeyEscape : next;
  }
}

std::optional<int> ClassHost::storeResults() {
  run_.reset();
  live_ = Live::None;
  // Whatever waits is taken before the room closes.
  mailbox_.serve(room_);
  SessionRecord record = room_.record();
  std::string why;
  const bool saved = storeSessionResults(record, folder_, stored_, why);
  std::unordered_map<std::string, std::string> blocks;
  for (size_t id = 1; id < record.people.size(); ++id)
    if (!record.people[id].answers.empty() && !record.people[id].removed &&
        !room_.tokenOf(static_cast<int>(id)).empty())
      blocks[room_.tokenOf(static_cast<int>(id))] = personBlock(record, record.people[id]);
  room_.end(std::move(blocks));
  room_.flush(why);
  mailbox_.publish(room_);
  mailbox_.stopTaking();
  Console& console = base_.console;
  if (!saved) {
    console.writeLine("Cannot write the results of the class: " + why);
    return 1;
  }
  int files = 0;
  for (const PersonResult& r : stored_) files += !r.file.empty();
  console.writeLine("The results of the class are in " + folder_ + ": " + std::to_string(files) +
                    (files == 1 ? " results file" : " results files") + " and summary.txt.");
  if (afterStore_) afterStore_();
  return 0;
}

}  // namespace zerath::classroom
