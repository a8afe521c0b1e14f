/*
 * Formats trace events as JSON text and writes them to a file, remembering the first write failure
 * until the file is closed. A mutex guards open, write, flush and close. writeLine() reports
 * nothing itself: close() turns the remembered error into a message, and the destructor drops that
 * message, so a caller that wants it must close first.
 */
#include "platform/headless/json_trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace zerath {
namespace {

void appendValue(std::string& out, const TraceField& field) {
  if (auto* i = std::get_if<int64_t>(&field.value))
    out += std::to_string(*i);
  else if (auto* d = std::get_if<double>(&field.value))
    out += jsonNumber(*d);
  else if (auto* b = std::get_if<bool>(&field.value))
    out += *b ? "true" : "false";
  else
    out += jsonString(std::get<std::string>(field.value));
}

}  // namespace

std::string formatTraceLine(std::string_view name, int32_t run, int32_t tick,
                            std::initializer_list<TraceField> fields) {
  std::string line = "{\"event\":" + jsonString(name) + ",\"run\":" + std::to_string(run) +
                     ",\"tick\":" + std::to_string(tick);
  for (const auto& field : fields) {
    // The event, run and tick members come first, so a comma can precede every field.
    line += ',';
    line += jsonString(field.key);
    line += ':';
    appendValue(line, field);
  }
  line += '}';
  return line;
}

TraceFile::~TraceFile() {
  std::string ignored;
  close(ignored);
}

bool TraceFile::open(const std::string& path, std::string& why) {
  std::lock_guard lock(mutex_);
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    why = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  firstErrno_ = 0;
  return true;
}

void TraceFile::writeLine(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (!file_) return;
  // A failed line does not stop later ones, but the first errno is kept. EIO replaces an errno of
  // 0, which here means no failure.
  if ((std::fwrite(line.data(), 1, line.size(), file_) != line.size() ||
       std::fputc('\n', file_) == EOF || std::fflush(file_) != 0) &&
      firstErrno_ == 0)
    firstErrno_ = errno ? errno : EIO;
}

void TraceFile::flush() {
  std::lock_guard lock(mutex_);
  if (file_) std::fflush(file_);
}

bool TraceFile::close(std::string& why) {
  std::lock_guard lock(mutex_);
  if (!file_) return true;
  if (std::fclose(file_) != 0 && firstErrno_ == 0) firstErrno_ = errno ? errno : EIO;
  // Cleared even when fclose fails, because the stream is gone either way.
  file_ = nullptr;
  if (firstErrno_ != 0) {
    why = "cannot write " + path_ + ": " + std::strerror(firstErrno_);
    return false;
  }
  return true;
}

}  // namespace zerath
