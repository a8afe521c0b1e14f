#pragma once
// The trace of the headless tool: one JSON object per line,
//   {"event":NAME,"run":R,"tick":T,...fields in order}
// Every line reaches the file at once, so a run that is cut short (a
// timeout, a crash) still leaves a readable trace.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>

#include "core/json_text.h"
#include "platform/observer.h"

namespace zerath {

// One trace line, without its line end.
std::string formatTraceLine(std::string_view name, int32_t run, int32_t tick,
                            std::initializer_list<TraceField> fields);

class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  bool open(const std::string& path, std::string& why);
  bool isOpen() const { return file_ != nullptr; }
  // Writes and flushes one line.  Safe against a concurrent flush().
  void writeLine(const std::string& line);
  // Safe from another thread (the watchdog).
  void flush();
  // False when any write, flush or the close failed, with the reason.
  bool close(std::string& why);

 private:
  std::mutex mutex_;
  FILE* file_ = nullptr;
  std::string path_;
  int firstErrno_ = 0;
};

}  // namespace zerath
