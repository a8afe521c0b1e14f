#pragma once
// The session's journal: lines appended, then made durable in one step
// before anyone is told that what they hold was received.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zerath::classroom {

class Journal {
 public:
  virtual ~Journal() = default;
  // Keeps a line (without its line end) for the next flush.
  virtual void append(std::string_view line) = 0;
  // Writes what was kept and waits until it is on the disk; false with the
  // reason when it cannot.
  virtual bool flush(std::string& why) = 0;
  // The same without waiting: `done` is called (on any thread) once what
  // was kept is on the disk, or could not be written.  Calls complete in
  // order.  By default it writes at once.
  virtual void flushThen(std::function<void(bool saved)> done) {
    std::string why;
    done(flush(why));
  }
};

// A journal in memory, for tests and for the fuzzer.
class MemoryJournal : public Journal {
 public:
  std::string text;     // flushed lines, each ended by a line feed
  std::string pending;  // appended, not yet flushed
  int flushes = 0;
  bool failFlush = false;
  void append(std::string_view line) override;
  bool flush(std::string& why) override;
};

// The journal file of a session folder.  The disk's wait is a thread's
// of its own, so that the program's ticks keep their time while answers
// are made durable.
class FileJournal : public Journal {
 public:
  FileJournal();
  ~FileJournal() override;
  FileJournal(const FileJournal&) = delete;
  FileJournal& operator=(const FileJournal&) = delete;
  // Opens (creating) path for appending; a new file gets its header line.
  bool open(const std::string& path, std::string& why);
  void append(std::string_view line) override;
  bool flush(std::string& why) override;
  void flushThen(std::function<void(bool saved)> done) override;

 private:
  struct Batch {
    std::string data;
    std::function<void(bool, const std::string&)> done;
  };
  void writeLoop();
  bool writeOut(const std::string& data, std::string& why);
  int fd_ = -1;
  std::string pending_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Batch> batches_;
  bool stopping_ = false;
  std::thread writer_;
};

// The name of the journal within a session folder.
constexpr const char* kJournalFile = "journal.txt";

}  // namespace zerath::classroom
