/*
 * Numbers events with one rising sequence and keeps the recent ones, so that each stream reads at
 * its own pace with a cursor. Run, tick and end events go through broadcast into a shared log,
 * pongs into a short queue per token, and catchUp merges the two by number. One mutex guards this
 * state; the wake callback is called with it released. A run is reported as runStarted, then
 * tickShown, then runEnded, which also sends the last shown tick if it was held back.
 */
#include "class/room/follow_feed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace zerath::classroom {

namespace {

// Enough for a stream that missed a few seconds; one further behind is
// given the run in progress again.
constexpr size_t kLogLength = 256;
// A participant's pongs kept for their streams, and how long.
constexpr size_t kPongsKept = 16;
constexpr double kPongMillis = 30000;

double steadyMillis() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string millisText(double ms) {
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

EventText event(std::string_view name, const std::string& data) {
  return std::make_shared<const std::string>("event: " + std::string(name) + "\ndata: " + data +
                                             "\n\n");
}

const char* endingName(RunEnding how) {
  switch (how) {
    case RunEnding::Key: return "key";
    case RunEnding::Time: return "time";
    case RunEnding::Escape: return "escape";
  }
  return "key";
}

bool digits(std::string_view text, size_t& at) {
  const size_t from = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at > from;
}

}  // namespace

bool isJsonNumber(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  size_t at = text[0] == '-' ? 1 : 0;
  const size_t first = at;
  if (!digits(text, at)) return false;
  // A leading zero must stand alone: "0" and "-0.5" pass, "007" does not.
  if (text[first] == '0' && at - first > 1) return false;
  if (at < text.size() && text[at] == '.' && !digits(text, ++at)) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits(text, at)) return false;
  }
  return at == text.size();
}

FollowFeed::FollowFeed(Clock clock) : clock_(clock ? std::move(clock) : steadyMillis) {}

void FollowFeed::setOnEvent(std::function<void(const std::string*)> f) {
  std::lock_guard lock(mutex_);
  onEvent_ = std::move(f);
}

// Takes the lock held and returns it held, but lets go of it around the callback: one that calls
// catchUp would otherwise deadlock.
void FollowFeed::broadcast(EventText text, std::unique_lock<std::mutex>& lock) {
  log_.push_back({++seq_, std::move(text)});
  if (log_.size() > kLogLength) {
    // Pongs draw on the same count, so the log's numbers have gaps: the number is read from the
    // entry, not worked out from the log's length.
    dropped_ = log_.front().seq;
    log_.pop_front();
  }
  const auto wake = onEvent_;
  lock.unlock();
  if (wake) wake(nullptr);
  lock.lock();
}

void FollowFeed::runStarted(int32_t run, std::string_view startJson) {
  // An event's data is one line.
  std::string start(startJson);
  std::replace_if(
      start.begin(), start.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  EventText text = event("run", "{\"run\":" + std::to_string(run) + ",\"start\":" + start + "}");
  std::unique_lock lock(mutex_);
  // The run's state changes under the same hold of the lock that logs its event, so a stream
  // opening now gets the run from currentRun or from the log, not from both.
  run_ = text;
  tick_.reset();
  runNumber_ = run;
  shownTick_ = 0;
  shownSent_ = false;
  broadcast(std::move(text), lock);
}

void FollowFeed::sendTick(int32_t run, int32_t tick, double at) {
  EventText text =
      event("tick", "{\"run\":" + std::to_string(run) + ",\"tick\":" + std::to_string(tick) +
                        ",\"at\":" + millisText(at) + "}");
  std::unique_lock lock(mutex_);
  // A tick of another run still goes to the log, but is not kept for streams that open later.
  if (run == runNumber_) tick_ = text;
  shownSent_ = true;
  broadcast(std::move(text), lock);
}

void FollowFeed::tickShown(int32_t run, int32_t tick) {
  // Read before waiting for the lock, so that the wait does not shift the stamp.
  const double at = now();
  {
    std::lock_guard lock(mutex_);
    shownTick_ = tick;
    shownAt_ = at;
    shownSent_ = false;
  }
  if (tick == 1 || tick % kTickEvery == 0) sendTick(run, tick, at);
}

void FollowFeed::runEnded(int32_t run, int32_t tick, RunEnding how) {
  bool lastUnsent = false;
  double at = 0;
  {
    std::lock_guard lock(mutex_);
    // For a run ending at tick 60, ticks 1, 25 and 50 went out and 60 is sent now, with the moment
    // it was shown. Ending at 50, it was sent already and is not repeated.
    lastUnsent = shownTick_ == tick && !shownSent_ && tick > 0;
    at = shownAt_;
  }
  if (lastUnsent) sendTick(run, tick, at);
  EventText text =
      event("end", "{\"run\":" + std::to_string(run) + ",\"tick\":" + std::to_string(tick) +
                       ",\"how\":\"" + endingName(how) + "\"}");
  std::unique_lock lock(mutex_);
  run_.reset();
  tick_.reset();
  end_ = text;
  runNumber_ = 0;
  broadcast(std::move(text), lock);
  endSeq_ = seq_;
}

void FollowFeed::pong(const std::string& token, std::string_view t) {
  const double at = now();
  EventText text = event("pong", "{\"t\":" + std::string(t) + ",\"at\":" + millisText(at) + "}");
  std::function<void(const std::string*)> wake;
  {
    std::lock_guard lock(mutex_);
    // Participants who stopped pinging are forgotten, so the table stays small.
    if (pongs_.size() > 1024)
      std::erase_if(pongs_, [at](const auto& p) { return at - p.second.last > kPongMillis; });
    Pongs& mine = pongs_[token];
    // A pong pushed out of this queue leaves dropped_ alone, so missing one does not make a stream
    // start over with the run.
    mine.entries.push_back({++seq_, std::move(text)});
    if (mine.entries.size() > kPongsKept) mine.entries.pop_front();
    mine.last = at;
    wake = onEvent_;
  }
  if (wake) wake(&token);
}

void FollowFeed::currentRun(std::vector<EventText>& out) const {
  if (run_) out.push_back(run_);
  if (tick_) out.push_back(tick_);
}

void FollowFeed::catchUp(Cursor& cursor, const std::string& token, std::vector<EventText>& out) {
  std::lock_guard lock(mutex_);
  if (!cursor.opened || dropped_ > cursor.seen) {
    // New, or behind beyond what is kept: the run as it stands now.  Pongs
    // made before are not this stream's.  One that fell behind may have
    // missed the end of the run it follows: it is told the last end first.
    if (cursor.opened && end_ && endSeq_ > cursor.seen) out.push_back(end_);
    currentRun(out);
    cursor.opened = true;
    cursor.seen = seq_;
    return;
  }
  std::vector<const Entry*> due;
  // Walks back from the newest entry and stops at the first one seen, so the cost follows what was
  // missed. The pointers hold because the lock is kept to the end.
  for (auto it = log_.rbegin(); it != log_.rend() && it->seq > cursor.seen; ++it)
    due.push_back(&*it);
  if (auto mine = pongs_.find(token); !token.empty() && mine != pongs_.end())
    for (auto it = mine->second.entries.rbegin();
         it != mine->second.entries.rend() && it->seq > cursor.seen; ++it)
      due.push_back(&*it);
  // With 7 and 9 in the log and pong 8, the entries were gathered as 9, 7, 8 and leave as 7, 8, 9.
  std::sort(due.begin(), due.end(), [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
  for (const Entry* e : due) out.push_back(e->text);
  cursor.seen = seq_;
}

}  // namespace zerath::classroom
