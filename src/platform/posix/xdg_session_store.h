#pragma once
// The session store on a POSIX file system, in the folders of the XDG base
// directory rules:
//   default results file  $XDG_DATA_HOME/zerath/results.txt
//                         (~/.local/share/zerath/results.txt when unset)
//   detailed records      $XDG_DATA_HOME/zerath/sessions.jsonl
//   journals              $XDG_STATE_HOME/zerath/ (~/.local/state/zerath/)
// then zerath-results.txt in the working folder when the default file
// cannot be written.
//
// A session's journal is session-ID.journal, replaced whole (a temporary
// file, fsync, rename) at every accepted estimate.  Beside it,
// session-ID.lock carries an flock held for the session's life: the kernel
// lets go of it when the process ends however it ends, so a journal whose
// lock can be taken belongs to a session that is no longer running.  The
// lock is on a file of its own because the journal's own file is replaced
// by every rename.
#include <mutex>
#include <string>
#include <vector>

#include "platform/session_store.h"

namespace zerath {

// The folders as the environment gives them: an unset, empty or relative
// XDG variable falls back to the folder under HOME; "" when there is no home.
std::string xdgFolder(const char* variable, const char* underHome);

// On: keep journals and store those of earlier sessions; Off: the store
// only names the default results file.
enum class Journaling { Off, On };

class XdgSessionStore : public SessionStore {
 public:
  explicit XdgSessionStore(Journaling journaling);
  ~XdgSessionStore() override;
  XdgSessionStore(const XdgSessionStore&) = delete;
  XdgSessionStore& operator=(const XdgSessionStore&) = delete;

  std::vector<std::string> unattendedFiles() override;
  bool keep(std::string_view block) override;
  void forget() override;
  std::vector<EarlierSession> storeEarlierSessions() override;
  std::string recordFile() override;
  std::optional<FolderTrouble> journalFolderTrouble() override;
  std::optional<FolderTrouble> resultsFolderTrouble() override;

  // The default results file ("" when no folder is known).
  const std::string& defaultFile() const { return defaultFile_; }

  // For an ending that the program above cannot see through (the display
  // lost under the window): the block kept last is stored now in the first
  // of the unattended files that takes it, and then forgotten.  May be
  // called on any thread.
  struct KeptStored {
    std::string block;                  // "" when nothing was kept
    std::string file;                   // "" when no file took it (it stays in the journal)
    std::vector<std::string> refusals;  // "FILE: why" for each file that did not
  };
  KeptStored storeKept();

 private:
  bool openSession();
  void forgetJournal();
  std::mutex mutex_;  // keep, forget and storeKept may come from two threads
  std::string kept_;  // the block kept last, also when no journal is kept
  bool journaling_;
  std::string defaultFile_;
  std::string journalFolder_;
  int lockFd_ = -1;
  std::string lockPath_, journalPath_;
};

}  // namespace zerath
