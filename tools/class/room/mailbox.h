#pragma once
// Between the server's threads and the program's thread.  A request that
// changes the room waits in the queue until the program's thread has
// applied it and written the journal; what participants read comes from
// the last picture of the room the program's thread published.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "class/room/follow_feed.h"
#include "class/room/room.h"

namespace zerath::classroom {

enum class RequestKind { Join, Answer };

struct Reply {
  int status = 503;
  std::string body;   // JSON
  std::string token;  // the participant's token after a join
};

// What a handler sees of the room, on any thread.
class Gateway {
 public:
  virtual ~Gateway() = default;
  virtual Reply submit(RequestKind kind, const std::string& token, const std::string& text) = 0;
  // The same without waiting: `done` gets the reply, on whatever thread has
  // it.  This one waits; the mailbox does not.
  virtual void submitThen(RequestKind kind, const std::string& token, const std::string& text,
                          std::function<void(Reply)> done) {
    done(submit(kind, token, text));
  }
  virtual std::string state(const std::string& token) = 0;
  virtual bool knows(const std::string& token) = 0;
  // The participant's results block and name, once there is one.
  virtual std::optional<std::pair<std::string, std::string>> results(const std::string& token) = 0;
  // Where the followers of the sky are told of the runs; null when nobody follows.
  virtual FollowFeed* followFeed() { return nullptr; }
};

// Applies a request to the room now, on the caller's thread; the reply
// comes after the journal was flushed.  The program's thread uses it, and
// the tests and the fuzzer of the handlers.
Reply applyRequest(Room& room, RequestKind kind, const std::string& token, const std::string& text);

class Mailbox : public Gateway {
 public:
  // clock: the server's monotonic clock, in milliseconds, for the feed.
  explicit Mailbox(std::chrono::milliseconds replyTimeout = std::chrono::seconds(10),
                   FollowFeed::Clock clock = {})
      : feed_(std::move(clock)), replyTimeout_(replyTimeout) {}

  // --- server threads ---
  Reply submit(RequestKind kind, const std::string& token, const std::string& text) override;
  void submitThen(RequestKind kind, const std::string& token, const std::string& text,
                  std::function<void(Reply)> done) override;
  // Refuses what has waited longer than the reply timeout (the server
  // calls it now and then).
  void expireWaiting();
  // Called after every publication, on the program's thread (the server
  // wakes its event streams with it).
  void setOnPublish(std::function<void()> f);
  std::string state(const std::string& token) override;
  bool knows(const std::string& token) override;
  std::optional<std::pair<std::string, std::string>> results(const std::string& token) override;
  FollowFeed* followFeed() override { return &feed_; }
  FollowFeed& feed() { return feed_; }
  // Waits until the participant's state differs from `shown` (or the wait
  // ends); returns the state then, nothing once the mailbox is closed.
  std::optional<std::string> waitForChange(const std::string& token, const std::string& shown,
                                           std::chrono::milliseconds wait);

  // --- the program's thread ---
  // Applies every waiting request, flushes the journal once for all of
  // them, answers them, and publishes the room if it changed.
  void serve(Room& room);
  // Publishes the room as it is now (after the program changed it).
  void publish(Room& room);
  // The session has ended: requests are refused at once, the room as last
  // published stays readable (the participants fetch their results).
  void stopTaking();
  // Nothing more: waiting requests are refused, streams end.
  void close();
  bool closed();

 private:
  struct Pending {
    RequestKind kind;
    std::string token, text;
    std::function<void(Reply)> done;
    std::chrono::steady_clock::time_point since;
    bool finished = false;
  };
  using PendingList = std::vector<std::shared_ptr<Pending>>;
  // Answers each of `list` not answered yet (outside the lock).
  void finish(const PendingList& list, const std::function<Reply(size_t)>& reply);
  std::mutex mutex_;
  std::condition_variable published_;
  std::deque<std::shared_ptr<Pending>> queue_;
  std::string stateOf(const std::string& token) const;
  PendingList waiting_;  // queued or being written, until answered
  std::function<void()> onPublish_;
  std::unordered_map<std::string, std::string> states_;
  // Tokens the trainer took back: not known, but told why.
  std::unordered_map<std::string, std::string> gone_;
  std::unordered_map<std::string, std::pair<std::string, std::string>> results_;
  std::string stranger_;
  FollowFeed feed_;
  uint64_t publishedVersion_ = 0;
  bool closed_ = false;
  bool stopped_ = false;
  std::chrono::milliseconds replyTimeout_;
};

}  // namespace zerath::classroom

namespace zerath::classroom {

// The room itself as a gateway, on the caller's thread: for the handlers'
// tests and their fuzzer.
class DirectGateway : public Gateway {
 public:
  explicit DirectGateway(Room& room, FollowFeed* feed = nullptr) : room_(room), feed_(feed) {}
  Reply submit(RequestKind kind, const std::string& token, const std::string& text) override {
    return applyRequest(room_, kind, token, text);
  }
  std::string state(const std::string& token) override { return room_.stateJson(token); }
  bool knows(const std::string& token) override { return room_.knows(token); }
  std::optional<std::pair<std::string, std::string>> results(const std::string& token) override {
    auto block = room_.resultsBlock(token);
    if (!block) return std::nullopt;
    return std::make_pair(*room_.nameOf(token), *block);
  }
  FollowFeed* followFeed() override { return feed_; }

 private:
  Room& room_;
  FollowFeed* feed_;
};

}  // namespace zerath::classroom
