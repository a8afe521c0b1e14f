/*
 * Appends go through the page bridge, whose reply becomes the reason in why: an empty reply counts
 * as success, any other text as refusal. Both standard streams share one console path that reports
 * success every time.
 */
#include "platform/web/web_files.h"

#include <string>

#include "platform/web/page_bridge.h"

namespace zerath {

namespace {

// The console shows lines; the block's CR LF line ends are for files.
bool writeToConsole(std::string_view data) {
  std::string text;
  text.reserve(data.size());
  // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone or final CR
  // stays.
  for (size_t i = 0; i < data.size(); ++i)
    if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')) text += data[i];
  page::consoleWrite(text);
  return true;
}

}  // namespace

bool WebResultsFiles::append(const std::string& name, std::string_view block, std::string& why) {
  why = page::storeBlock(name, block);
  return why.empty();
}

bool WebResultsFiles::appendRecord(const std::string& name, std::string_view record,
                                   std::string& why) {
  why = page::storeRecord(name, record);
  return why.empty();
}

bool WebResultsFiles::showOnStandardOutput(std::string_view block, std::string& /*why*/) {
  return writeToConsole(block);
}

bool WebResultsFiles::showOnStandardError(std::string_view block, std::string& /*why*/) {
  return writeToConsole(block);
}

}  // namespace zerath
