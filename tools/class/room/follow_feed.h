#pragma once
// What the followers of the trainer's sky are told over their event
// streams: each run as it starts, the ticks as the trainer's window shows
// them (stamped on the server's monotonic clock), each run's end, and the
// answers to their pings.  The program's thread writes; the server's
// streams read.  Every event's text is made once and shared by all the
// streams that carry it, so a thousand streams cost a thousand copies of a
// few bytes, not a thousand texts.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audience.h"

namespace zerath::classroom {

using EventText = std::shared_ptr<const std::string>;

// The ticks whose moment is sent: the first, every 25th, and the last.
constexpr int32_t kTickEvery = 25;

// Whether `text` is a number as JSON writes one (what a ping's t must be,
// since it is sent back as it came, unquoted).
bool isJsonNumber(std::string_view text);

class FollowFeed {
 public:
  // Milliseconds on a monotonic clock.
  using Clock = std::function<double()>;
  // Without a clock: the system's steady clock.
  explicit FollowFeed(Clock clock = {});
  double now() const { return clock_(); }

  // --- the program's thread ---
  // startJson: the run's description, one line of JSON (an object).
  void runStarted(int32_t run, std::string_view startJson);
  // The trainer's window has shown `tick` of `run`: stamped now.
  void tickShown(int32_t run, int32_t tick);
  void runEnded(int32_t run, int32_t tick, RunEnding how);

  // --- the server's threads ---
  // Answers a participant's ping (t as the page sent it, a JSON number):
  // a pong on that participant's streams open now.
  void pong(const std::string& token, std::string_view t);

  // Where a stream is in the feed.
  struct Cursor {
    uint64_t seen = 0;
    bool opened = false;
  };
  // Appends to `out` what the stream of `token` has not had yet, in order,
  // and moves its cursor on.  A stream just opened (or one so far behind
  // that the feed no longer holds what it missed) gets the run in progress
  // and its latest tick.
  void catchUp(Cursor& cursor, const std::string& token, std::vector<EventText>& out);
  // Called after every new event, outside the feed's lock: with the
  // token whose streams it is for, or null when it is for every stream.
  void setOnEvent(std::function<void(const std::string* token)> f);

 private:
  struct Entry {
    uint64_t seq;
    EventText text;
  };
  struct Pongs {
    std::deque<Entry> entries;
    double last = 0;
  };
  void broadcast(EventText text, std::unique_lock<std::mutex>& lock);
  void sendTick(int32_t run, int32_t tick, double at);
  void currentRun(std::vector<EventText>& out) const;

  Clock clock_;
  mutable std::mutex mutex_;
  uint64_t seq_ = 0;
  std::deque<Entry> log_;
  uint64_t dropped_ = 0;  // the last entry no longer in the log
  std::unordered_map<std::string, Pongs> pongs_;
  // The run in progress: its event and its latest tick's.
  EventText run_, tick_;
  // The last run's end, for a stream that fell behind past it.
  EventText end_;
  uint64_t endSeq_ = 0;
  int32_t runNumber_ = 0;
  // The last tick shown, and when, until it is sent.
  int32_t shownTick_ = 0;
  double shownAt_ = 0;
  bool shownSent_ = false;
  std::function<void(const std::string*)> onEvent_;
};

}  // namespace zerath::classroom
