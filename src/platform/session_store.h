#pragma once
// Where a session's results are kept apart from the file the user names:
// the files that take the block when nobody can be asked for a name, and a
// journal that holds the block from the moment each estimate is accepted,
// so that a session killed outright (SIGKILL, a crash, a power cut) loses
// nothing.  The next start stores the journals of sessions that are no
// longer running.
//
// This base keeps nothing and knows no file: tests and backends without a
// file system use it as it is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerath {

// What became of the journal of an earlier session found at start-up.
struct EarlierSession {
  std::string file;  // where its block was to go
  bool stored = false;
  std::string why;  // the system's reason when it was not
};

// A folder of the store that cannot be written, and the system's reason.
struct FolderTrouble {
  std::string folder;
  std::string why;
};

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  // The files that take the block, tried in order, when nobody is there to
  // name one; the folder of the first (the default results file) is made.
  virtual std::vector<std::string> unattendedFiles() { return {}; }
  // Keeps the block as it would be written now, whole and on disk, in place
  // of the one kept before.  False when it could not be kept.
  virtual bool keep(std::string_view /*block*/) { return true; }
  // The block has been stored: the kept copy is no longer needed.
  virtual void forget() {}
  // Appends the blocks kept by sessions that are no longer running to the
  // default results file; a journal that cannot be stored stays for the
  // next start.
  virtual std::vector<EarlierSession> storeEarlierSessions() { return {}; }
  // The file that the detailed record of every stored block is appended
  // to, its folder made; "" for none.
  virtual std::string recordFile() { return ""; }
  // Looked at once at start, without making anything: the journal's folder
  // (when journals are kept) and the default results file's folder, each
  // when it cannot be written.
  virtual std::optional<FolderTrouble> journalFolderTrouble() { return std::nullopt; }
  virtual std::optional<FolderTrouble> resultsFolderTrouble() { return std::nullopt; }

  // The store that keeps nothing.
  static SessionStore& none() {
    static SessionStore nothing;
    return nothing;
  }
};

}  // namespace zerath
