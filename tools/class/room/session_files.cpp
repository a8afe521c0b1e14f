#include "class/room/session_files.h"

#include <filesystem>
#include <system_error>

#include "class/room/journal.h"
#include "class/room/names.h"
#include "class/room/session_results.h"

namespace zerath::classroom {

std::set<std::string> takenFileNames(const std::string& folder) {
  std::set<std::string> taken;
  takeFileName(kJournalFile, taken);
  takeFileName(kSummaryFile, taken);
  std::error_code error;
  // A folder that cannot be listed fails later, when its files are written.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    takeFileName(entry.path().filename().string(), taken);
  return taken;
}

}  // namespace zerath::classroom
