/*
 * Collects journal lines in memory and makes them durable in batches. append only extends
 * pending_; flushThen and flush move that text into a Batch on batches_, which mutex_ guards, and
 * the writer thread swaps the queue out, writes it and gives every batch in it the same result.
 * flush is that path with a wait on top, so batches of both kinds keep their order. pending_
 * itself has no lock: append, flush and flushThen must not overlap.
 */
#include "class/room/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "class/room/session_record.h"
#include "platform/posix/files.h"

namespace zerath::classroom {

void MemoryJournal::append(std::string_view line) {
  pending += line;
  pending += '\n';
}

// A failure leaves pending as it was, so the next flush that succeeds writes those lines too.
bool MemoryJournal::flush(std::string& why) {
  if (failFlush) {
    why = "no space left on device";
    return false;
  }
  text += pending;
  pending.clear();
  ++flushes;
  return true;
}

FileJournal::FileJournal() : writer_([this] { writeLoop(); }) {}

FileJournal::~FileJournal() {
  {
    // Setting the flag under the mutex keeps the writer from missing it between its test and its
    // sleep. The join precedes the close because the writer still writes the batches already
    // queued.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  writer_.join();
  if (fd_ >= 0) ::close(fd_);
}

bool FileJournal::open(const std::string& path, std::string& why) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size == 0) {
    // Only an empty file gets the header, which reaches the disk with the flush at the end of
    // open.
    append(kJournalHeader);
    // A new file outlasts a power cut only once its folder names it on the disk.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return flush(why);
}

void FileJournal::append(std::string_view line) {
  pending_ += line;
  pending_ += '\n';
}

// The lines go out in one write, so a crash leaves at most the last line
// cut short; fdatasync makes them outlast a power cut.
bool FileJournal::writeOut(const std::string& data, std::string& why) {
  // Nothing to write counts as saved, even when no file is open.
  if (data.empty()) return true;
  if (fd_ < 0) {
    why = "the journal is not open";
    return false;
  }
  if (!writeAll(fd_, data, why)) return false;
  if (::fdatasync(fd_) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

void FileJournal::writeLoop() {
  for (;;) {
    std::deque<Batch> batches;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !batches_.empty(); });
      // The queue can be empty here only when stopping_ is set, so batches queued before the stop
      // are written first.
      if (batches_.empty()) return;
      batches.swap(batches_);
    }
    // Every batch waiting goes out in one write and one wait for the disk.
    std::string data;
    for (const Batch& b : batches) data += b.data;
    std::string why;
    // The mutex is free during the write; batches queued meanwhile form the next round.
    const bool saved = writeOut(data, why);
    for (Batch& b : batches) b.done(saved, why);
  }
}

void FileJournal::flushThen(std::function<void(bool saved)> done) {
  Batch batch{std::move(pending_),
              [done = std::move(done)](bool saved, const std::string&) { done(saved); }};
  // A moved-from string has no specified content, so it is emptied explicitly.
  pending_.clear();
  {
    std::lock_guard lock(mutex_);
    batches_.push_back(std::move(batch));
  }
  wake_.notify_all();
}

// Must not be called from a done callback: that runs on the writer thread, which would then wait
// for itself.
bool FileJournal::flush(std::string& why) {
  std::mutex m;
  std::condition_variable cv;
  bool finished = false, result = false;
  Batch batch{std::move(pending_), [&](bool saved, const std::string& reason) {
                std::lock_guard lock(m);
                result = saved;
                why = reason;
                finished = true;
                cv.notify_all();
              }};
  pending_.clear();
  {
    std::lock_guard lock(mutex_);
    batches_.push_back(std::move(batch));
  }
  wake_.notify_all();
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return finished; });
  return result;
}

}  // namespace zerath::classroom
