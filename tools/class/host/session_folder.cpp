/*
 * Names a session's folder from a date and time, creates it with its parents, and makes the
 * results again by replaying the journal found in it. The functions share no state; failures come
 * back as text in the caller's string.
 */
#include "class/host/session_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "class/room/journal.h"
#include "class/room/session_results.h"

namespace zerath::classroom {

std::string defaultFolderName(const Date& d, const TimeOfDay& t) {
  char text[64];
  std::snprintf(text, sizeof text, "zerath-class-%04d-%02d-%02d-%02d%02d", d.year, d.month, d.day,
                t.hour, t.minute);
  return text;
}

bool makeFolder(const std::string& folder, std::string& why) {
  // Makes one prefix per slash, parents first: "a/b/c" tries "a", "a/b", then "a/b/c". Starting at
  // 1 skips the empty prefix before a leading slash.
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      why = std::strerror(errno);
      return false;
    }
  }
  // EEXIST is also what a plain file gives, so only this check proves a folder is there. An empty
  // path skips the loop and fails here.
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    why = "not a folder";
    return false;
  }
  return true;
}

int rebuildFolder(const std::string& folder, std::string& out) {
  struct stat st {};
  // Looked at before the journal is read, so a finished session's results are not written over.
  if (::stat((folder + "/" + kSummaryFile).c_str(), &st) == 0) {
    out += folder + " holds its results already (" + kSummaryFile + ").\n";
    return 1;
  }
  std::ifstream in(folder + "/" + kJournalFile, std::ios::binary);
  if (!in) {
    out += "Cannot read " + folder + "/" + kJournalFile + ".\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  int unreadable = 0;
  SessionRecord record = replayJournal(text.str(), unreadable);
  // Unreadable lines are reported but do not stop the rebuild.
  if (unreadable > 0)
    out += std::to_string(unreadable) +
           " line(s) of the journal could not be read and were left out.\n";
  std::vector<PersonResult> stored;
  std::string why;
  if (!storeSessionResults(record, folder, stored, why)) {
    out += "Cannot write the results: " + why + "\n";
    return 1;
  }
  int files = 0;
  // A person with an empty file name adds 0, so the count is of files, not people.
  for (const PersonResult& r : stored) files += !r.file.empty();
  out += "The results of the class are in " + folder + ": " + std::to_string(files) +
         (files == 1 ? " results file" : " results files") + " and summary.txt.\n";
  return 0;
}

}  // namespace zerath::classroom
