// Results files on the page: the browser's storage keeps each file as the
// blocks appended to it, so "appending" hands the block to the page and
// waits for the storage's answer.  Standard output and standard error are
// the page console.
#include <string>

#include "platform/posix/files.h"
#include "platform/web/page_bridge.h"

namespace zerath {

bool appendToFile(const std::string& path, std::string_view data, std::string& why) {
  why = page::storeBlock(path, data);
  return why.empty();
}

bool appendRecordToFile(const std::string& path, std::string_view data, std::string& why) {
  why = page::storeRecord(path, data);
  return why.empty();
}

namespace {

// The console shows lines; the block's CR LF line ends are for files.
bool writeToConsole(std::string_view data) {
  std::string text;
  text.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i)
    if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) text += data[i];
  page::consoleWrite(text);
  return true;
}

}  // namespace

bool writeToStandardOutput(std::string_view data, std::string& /*why*/) {
  return writeToConsole(data);
}

bool writeToStandardError(std::string_view data, std::string& /*why*/) {
  return writeToConsole(data);
}

}  // namespace zerath
