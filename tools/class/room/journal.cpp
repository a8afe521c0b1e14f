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

FileJournal::~FileJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool FileJournal::open(const std::string& path, std::string& why) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size == 0) append(kJournalHeader);
  return flush(why);
}

void FileJournal::append(std::string_view line) {
  pending_ += line;
  pending_ += '\n';
}

// The lines go out in one write, so a crash leaves at most the last line
// cut short; fdatasync makes them outlast a power cut.
bool FileJournal::flush(std::string& why) {
  if (pending_.empty()) return true;
  if (fd_ < 0) {
    why = "the journal is not open";
    return false;
  }
  if (!writeAll(fd_, pending_, why)) return false;
  pending_.clear();
  if (::fdatasync(fd_) != 0) {
    why = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace zerath::classroom
