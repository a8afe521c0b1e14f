/*
 * Hands each request to a free function and keeps no state of its own: blocks go to the file and
 * stream writers, names to the path functions.
 */
#include "platform/posix/posix_results_files.h"

#include "platform/posix/files.h"
#include "platform/posix/typed_path.h"

namespace zerath {

bool PosixResultsFiles::append(const std::string& name, std::string_view block, std::string& why) {
  return appendToFile(name, block, why);
}

bool PosixResultsFiles::showOnStandardOutput(std::string_view block, std::string& why) {
  return writeToStandardOutput(block, why);
}

bool PosixResultsFiles::showOnStandardError(std::string_view block, std::string& why) {
  return writeToStandardError(block, why);
}

std::string PosixResultsFiles::typedName(std::string_view typed) { return typedPath(typed); }

// Relative names are resolved against the working folder at the time of the call.
std::string PosixResultsFiles::shownName(const std::string& name) { return absolutePath(name); }

}  // namespace zerath
