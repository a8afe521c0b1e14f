#include "class/host/class_host.h"

#include <unordered_map>

#include "activities/dialogue.h"
#include "activities/prompt.h"
#include "engine/world.h"
#include "platform/keyboard.h"

namespace zerath::classroom {

namespace {

// How long a wait for the trainer's key sleeps between two looks at the
// room: short enough that an answer is acknowledged at once.
constexpr int kIdleMillis = 5;
constexpr size_t kEntryLength = 5;

const TraceField* field(std::initializer_list<TraceField> fields, const char* key) {
  for (const TraceField& f : fields)
    if (std::string_view(f.key) == key) return &f;
  return nullptr;
}

double number(const TraceField* f) {
  if (f == nullptr) return 0;
  if (auto* i = std::get_if<int64_t>(&f->value)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&f->value)) return *d;
  return 0;
}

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

// The observer tells the room what the program does.
class ClassHost::Watcher : public Observer {
 public:
  Watcher(ClassHost& host, Observer& inner) : host_(host), inner_(inner) {}
  void event(const char* name, int32_t run, int32_t tick,
             std::initializer_list<TraceField> fields) override {
    inner_.event(name, run, tick, fields);
    host_.onEvent(name, fields);
  }
  void tickDone(int32_t run, int32_t tick) override {
    inner_.tickDone(run, tick);
    host_.onTick();
  }

 private:
  ClassHost& host_;
  Observer& inner_;
};

ClassHost::ClassHost(Platform& base, Room& room, Mailbox& mailbox, JoinSign sign,
                     std::string folder)
    : base_(base),
      room_(room),
      mailbox_(mailbox),
      sign_(std::move(sign)),
      folder_(std::move(folder)),
      keys_(std::make_unique<Keys>(*this, base.keyboard)),
      watcher_(std::make_unique<Watcher>(*this, base.observer)),
      platform_{base.raster,  base.display, *keys_,   base.clock,
                base.speaker, base.console, *watcher_} {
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
  if (live_ == Live::Sign) drawJoinSign(raster, sign_, room_.names());
  if (live_ == Live::Answers) drawAnswerCount(raster, room_.answersToCurrent(), room_.joined());
}

void ClassHost::onEvent(const std::string& name, std::initializer_list<TraceField> fields) {
  if (world_ == nullptr) return;
  World& w = *world_;
  if (name == "menu" || name == "prompt") live_ = Live::None;
  if (name == "run_start") {
    if (w.activity == Activity::Training)
      room_.training(100.0 / (w.options.speed * w.meanInterval));
    if (w.activity == Activity::SingleTest) room_.watch();
    if (w.activity == Activity::ContinuousRun) {
      std::vector<double> rates;
      for (int i = 0; i < w.runMinutes; ++i)
        rates.push_back(w.results[static_cast<size_t>(w.testCount + i)].simulated);
      room_.startContinuous(w.testCount + 1, rates);
    }
  }
  if (name == "run_end" && w.activity == Activity::Training) room_.watch();
  // The run has handed its counts to its entries (a single test's entry is
  // opened in the room after its run, with its counts).
  if (name == "run_end" && w.activity == Activity::ContinuousRun)
    for (int i = 0; i < w.runMinutes; ++i)
      room_.meteorsShown(w.testCount + 1 + i, w.results[static_cast<size_t>(w.testCount + i)]);
  if (name == "result" &&
      (w.activity == Activity::SingleTest || w.activity == Activity::ContinuousRun))
    room_.trainerAnswer(static_cast<int>(number(field(fields, "index"))),
                        number(field(fields, "estimated")));
  mailbox_.publish(room_);
}

void ClassHost::onTick() {
  live_ = Live::None;
  if (world_ != nullptr && world_->activity == Activity::ContinuousRun && world_->currentTick > 0 &&
      world_->calibrationPhase == CalibrationPhase::Calibrated) {
    // The mark of minute m is at (m - 1):30:00 of the run's clock.
    const int64_t hundredths = int64_t{world_->options.speed} * world_->currentTick;
    const int64_t marks = hundredths < 3000 ? 0 : (hundredths - 3000) / 6000 + 1;
    if (marks > 0 && marks <= world_->runMinutes) room_.reachMark(static_cast<int>(marks));
  }
  pump();
}

void ClassHost::screenUp(World& world, KeyScreen screen) {
  world_ = &world;
  if (screen == KeyScreen::Welcome) room_.settings(world.options);
  if (screen == KeyScreen::Instructions) room_.started(world.startDate, world.startTime);
  if (screen == KeyScreen::Menu) room_.watch();
  live_ = Live::Sign;
  drawJoinSign(base_.raster, sign_, room_.names());
  drawnVersion_ = room_.version();
  mailbox_.publish(room_);
}

void ClassHost::trainerKey(World& world, int key, std::string& entry, std::string& taken) {
  if (key == kKeyBackspace) {
    if (!entry.empty()) entry.pop_back();
  } else if (key == ',' || key == '.' || (key >= '0' && key <= '9')) {
    if (entry.size() < kEntryLength) entry += key == ',' ? '.' : static_cast<char>(key);
  } else if (key == kKeyEnter) {
    std::optional<double> value = convertEntry(entry, NumberKind::Decimal);
    if (value && isValidEstimate(*value)) {
      recordEstimate(world, world.testCount, *value, entry);
      taken = entry;
    }
    entry.clear();
  }
  drawTrainerEntry(world.raster(), entry, taken);
}

int ClassHost::collectSingleTest(World& world) {
  world_ = &world;
  const int number = world.testCount;
  const double truth = world.results[static_cast<size_t>(number - 1)].simulated;
  room_.openTest(number, number, truth);
  room_.meteorsShown(number, world.results[static_cast<size_t>(number - 1)]);
  Keyboard& keyboard = platform_.keyboard;
  drawAnswersScreen(world.raster(), number);
  live_ = Live::Answers;
  redrawLive();
  mailbox_.publish(room_);
  std::string entry, taken;
  int key = 0;
  for (;;) {
    key = keyboard.readKey();
    const bool editing = key == kKeyBackspace || key == kKeyEnter || key == ',' || key == '.' ||
                         (key >= '0' && key <= '9');
    if (!editing) break;
    trainerKey(world, key, entry, taken);
  }
  // A key without a character is read whole and closes like any other.
  if (key == 0) keyboard.readKey();
  live_ = Live::None;
  room_.closeTest();
  mailbox_.publish(room_);
  drawClosedScreen(world.raster(), number, truth, room_.answersTo(number), number + 1);
  const int next = waitForKey(keyboard);
  return key == kKeyEscape ? kKeyEscape : next;
}

int ClassHost::storeResults(World&) {
  world_ = nullptr;
  live_ = Live::None;
  // Whatever waits is taken before the room closes.
  mailbox_.serve(room_);
  SessionRecord record = room_.record();
  std::string why;
  const bool saved = storeSessionResults(record, folder_, stored_, why);
  std::unordered_map<std::string, std::string> blocks;
  for (size_t id = 1; id < record.people.size(); ++id)
    if (!record.people[id].answers.empty())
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
