#pragma once
// The session's journal: lines appended, then made durable in one step
// before anyone is told that what they hold was received.
#include <string>
#include <string_view>

namespace zerath::classroom {

class Journal {
 public:
  virtual ~Journal() = default;
  // Keeps a line (without its line end) for the next flush.
  virtual void append(std::string_view line) = 0;
  // Writes what was kept and waits until it is on the disk; false with the
  // reason when it cannot.
  virtual bool flush(std::string& why) = 0;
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

// The journal file of a session folder.
class FileJournal : public Journal {
 public:
  FileJournal() = default;
  ~FileJournal() override;
  FileJournal(const FileJournal&) = delete;
  FileJournal& operator=(const FileJournal&) = delete;
  // Opens (creating) path for appending; a new file gets its header line.
  bool open(const std::string& path, std::string& why);
  void append(std::string_view line) override;
  bool flush(std::string& why) override;

 private:
  int fd_ = -1;
  std::string pending_;
};

// The name of the journal within a session folder.
constexpr const char* kJournalFile = "journal.txt";

}  // namespace zerath::classroom
