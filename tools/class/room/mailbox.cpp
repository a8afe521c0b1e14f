/*
 * Carries requests to the thread that owns the room and pictures of the room back to the readers.
 * submitThen enters a request in queue_, to be applied, and in waiting_, to be answered; serve
 * applies the queue and answers once the journal reports its result. Queued requests are answered
 * through finish, so the disk, the timeout and close can compete for one request and only the
 * first answers. Readers get strings that publish prepared, under mutex_, and never touch the
 * Room.
 */
#include "class/room/mailbox.h"

#include <vector>

#include "class/room/json_text.h"

namespace zerath::classroom {

namespace {

constexpr const char* kNotSaved = "Your answer could not be saved: please tell the trainer.";
constexpr const char* kNoRoom = "The room is not answering: try again in a moment.";

Reply outcomeReply(Room& room, const Outcome& outcome, const std::string& token) {
  Reply reply;
  reply.status = outcome.status;
  if (outcome.status != 200) {
    reply.body = jsonError(outcome.error);
    return reply;
  }
  reply.token = token;
  reply.body = "{\"ok\":true,\"state\":" + room.stateJson(token) + "}";
  return reply;
}

// Applies the request; the journal is flushed by the caller.
Outcome applyOnly(Room& room, RequestKind kind, std::string& token, const std::string& text) {
  return kind == RequestKind::Join ? room.join(token, text) : room.answer(token, text);
}

}  // namespace

Reply applyRequest(Room& room, RequestKind kind, const std::string& token,
                   const std::string& text) {
  // A copy that join can change through its reference; the reply and its state then use the value
  // left in it.
  std::string t = token;
  Outcome outcome = applyOnly(room, kind, t, text);
  std::string why;
  // The flush is judged before the outcome: if it fails, even a refused request gets the 503.
  if (!room.flush(why)) return Reply{503, jsonError(kNotSaved), ""};
  return outcomeReply(room, outcome, t);
}

Reply Mailbox::submit(RequestKind kind, const std::string& token, const std::string& text) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<Reply> reply;
  };
  // Shared with the callback, which still has to unlock the slot's mutex when this caller may
  // already have returned.
  auto slot = std::make_shared<Slot>();
  submitThen(kind, token, text, [slot](Reply reply) {
    std::lock_guard lock(slot->mutex);
    slot->reply = std::move(reply);
    slot->done.notify_all();
  });
  std::unique_lock lock(slot->mutex);
  // The reply comes within the timeout: expireWaiting is called meanwhile
  // by the server; without one, this caller expires it.
  while (!slot->done.wait_for(lock, replyTimeout_, [&] { return slot->reply.has_value(); })) {
    // expireWaiting may run this slot's own callback on this thread, and the callback locks the
    // same mutex.
    lock.unlock();
    expireWaiting();
    lock.lock();
  }
  return *slot->reply;
}

void Mailbox::submitThen(RequestKind kind, const std::string& token, const std::string& text,
                         std::function<void(Reply)> done) {
  // A refusal is only noted under the lock and delivered after it, so done may call the mailbox
  // again.
  std::optional<Reply> refused;
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      refused = Reply{503, jsonError(kNoRoom), ""};
    } else if (stopped_) {
      refused = Reply{409, jsonError("The session has ended."), ""};
    } else {
      auto pending = std::make_shared<Pending>(
          Pending{kind, token, text, std::move(done), std::chrono::steady_clock::now(), false});
      // Both lists share one Pending: serve empties queue_, while waiting_ keeps the request
      // within reach of expireWaiting and close during the disk write.
      queue_.push_back(pending);
      waiting_.push_back(pending);
      return;
    }
  }
  done(*refused);
}

// The finished flag is tested and set under mutex_, which is what limits each request to one
// answer. reply gets the position in list, so a caller's parallel vector must have the same order;
// it runs under the lock and must not call a method that takes it. The done callbacks run after
// the lock is released.
void Mailbox::finish(const PendingList& list, const std::function<Reply(size_t)>& reply) {
  std::vector<std::pair<std::function<void(Reply)>, Reply>> calls;
  {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->finished) continue;
      list[i]->finished = true;
      calls.emplace_back(std::move(list[i]->done), reply(i));
    }
    std::erase_if(waiting_, [](const auto& p) { return p->finished; });
  }
  for (auto& [done, r] : calls) done(std::move(r));
}

void Mailbox::expireWaiting() {
  PendingList late;
  {
    std::lock_guard lock(mutex_);
    // With a timeout of 10 s, a request queued at second 100 is late from second 110. It stays in
    // queue_ if serve has not taken it, so it can still be applied; finish then skips the second
    // answer.
    const auto limit = std::chrono::steady_clock::now() - replyTimeout_;
    for (auto& p : waiting_)
      if (p->since <= limit) late.push_back(p);
  }
  finish(late, [](size_t) { return Reply{503, jsonError(kNoRoom), ""}; });
}

void Mailbox::setOnPublish(std::function<void()> f) {
  std::lock_guard lock(mutex_);
  onPublish_ = std::move(f);
}

std::string Mailbox::state(const std::string& token) {
  std::lock_guard lock(mutex_);
  return stateOf(token);
}

// The caller holds mutex_. Current participants come first, then tokens taken back, and any other
// token gets the stranger's state.
std::string Mailbox::stateOf(const std::string& token) const {
  auto it = states_.find(token);
  if (it != states_.end()) return it->second;
  auto gone = gone_.find(token);
  return gone == gone_.end() ? stranger_ : gone->second;
}

bool Mailbox::knows(const std::string& token) {
  std::lock_guard lock(mutex_);
  return states_.count(token) > 0;
}

std::optional<std::pair<std::string, std::string>> Mailbox::results(const std::string& token) {
  std::lock_guard lock(mutex_);
  auto it = results_.find(token);
  if (it == results_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Mailbox::waitForChange(const std::string& token,
                                                  const std::string& shown,
                                                  std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  auto current = [&] { return stateOf(token); };
  // The state is compared before the first sleep, so a caller whose picture is already old returns
  // at once. After a timeout the result can equal shown.
  published_.wait_for(lock, wait, [&] { return closed_ || current() != shown; });
  if (closed_) return std::nullopt;
  return current();
}

void Mailbox::serve(Room& room) {
  std::deque<std::shared_ptr<Pending>> taken;
  {
    std::lock_guard lock(mutex_);
    // Swapping the queue out lets other threads add requests while these are applied.
    taken.swap(queue_);
  }
  if (!taken.empty()) {
    std::vector<Outcome> outcomes;
    // All requests are applied before the first reply is built, so with two joins taken together
    // the first one's state already reflects the second.
    for (auto& p : taken) outcomes.push_back(applyOnly(room, p->kind, p->token, p->text));
    auto replies = std::make_shared<std::vector<Reply>>();
    for (size_t i = 0; i < taken.size(); ++i)
      replies->push_back(outcomeReply(room, outcomes[i], taken[i]->token));
    // One wait for the disk for every request taken, off the program's
    // thread: acknowledged means on the disk.
    PendingList list(taken.begin(), taken.end());
    // The callback keeps the requests and replies alive through shared pointers but holds a plain
    // this, so the mailbox must outlive the flush.
    room.flushThen([this, list, replies](bool saved) {
      finish(list, [&](size_t i) {
        return saved ? (*replies)[i] : Reply{503, jsonError(kNotSaved), ""};
      });
    });
  }
  publish(room);
}

void Mailbox::publish(Room& room) {
  {
    std::lock_guard lock(mutex_);
    if (room.version() == publishedVersion_) return;
  }
  // The pictures are built without the lock, so readers are not held up, then swapped in together
  // so that states, results and version agree. The old maps are destroyed only after the lock is
  // released.
  std::unordered_map<std::string, std::string> states;
  std::unordered_map<std::string, std::pair<std::string, std::string>> results;
  for (const std::string& token : room.tokens()) {
    states[token] = room.stateJson(token);
    if (auto block = room.resultsBlock(token)) results[token] = {*room.nameOf(token), *block};
  }
  std::unordered_map<std::string, std::string> gone;
  for (const std::string& token : room.goneTokens()) gone[token] = room.stateJson(token);
  std::string stranger = room.stateJson("");
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    states_.swap(states);
    gone_.swap(gone);
    results_.swap(results);
    stranger_ = std::move(stranger);
    publishedVersion_ = room.version();
    published_.notify_all();
    // Copied under the lock and called outside it, so the callback can read the mailbox without
    // blocking on itself.
    wake = onPublish_;
  }
  if (wake) wake();
}

void Mailbox::stopTaking() {
  PendingList queued;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // Only requests not yet taken are refused; those serve has taken stay in waiting_ and get the
    // journal's result.
    queued.assign(queue_.begin(), queue_.end());
    queue_.clear();
  }
  finish(queued, [](size_t) { return Reply{409, jsonError("The session has ended."), ""}; });
}

void Mailbox::close() {
  PendingList all;
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
    // This includes requests whose write is still under way: they get the 503, and the later disk
    // result is ignored. The list is copied because finish removes the entries itself.
    all = waiting_;
    published_.notify_all();
    wake = onPublish_;
  }
  finish(all, [](size_t) { return Reply{503, jsonError(kNoRoom), ""}; });
  if (wake) wake();
}

bool Mailbox::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace zerath::classroom
