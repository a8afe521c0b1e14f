#include "class/host/class_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include "class/host/network.h"
#include "class/host/server.h"
#include "class/host/session_folder.h"
#include "class/host/signed_console.h"
#include "class/room/journal.h"
#include "shell/options.h"
#include "shell/program.h"

namespace zerath::classroom {

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

int runClassSession(Platform& base, const ClassOptions& options, const SessionHooks& hooks) {
  Console& out = base.console;
  if (options.help) {
    out.write(kClassUsage);
    return 0;
  }
  if (options.rebuild) {
    std::string messages;
    const int status = rebuildFolder(*options.rebuild, messages);
    out.write(messages);
    return status;
  }
  // A command line the program refuses shows its usage text, before any
  // folder is made or port taken.
  Options check;
  if (parseOptionWords(options.programWords, check) != ParseOutcome::Valid)
    return runProgram(base, options.programWords);

  const std::string folder = options.folder.empty()
                                 ? defaultFolderName(base.clock.today(), base.clock.timeOfDay())
                                 : options.folder;
  std::string why;
  if (!makeFolder(folder, why)) {
    out.writeLine("zerath-class: cannot make the folder " + folder + ": " + why);
    return 1;
  }
  const std::string journalPath = folder + "/" + kJournalFile;
  if (exists(journalPath)) {
    out.writeLine("zerath-class: " + folder +
                  " holds a session already; name another with --folder (or --rebuild it).");
    return 1;
  }
  // The mailbox outlives the journal, whose writer answers through it.
  Mailbox mailbox(std::chrono::seconds(10), hooks.serverClock);
  FileJournal journal;
  if (!journal.open(journalPath, why)) {
    out.writeLine("zerath-class: cannot write " + journalPath + ": " + why);
    return 1;
  }
  Room room(journal, options.trainer, randomToken);
  // A new code for every session, from the program's random source.
  AdmissionRules rules;
  rules.roomCode = makeRoomCode(base.clock.randomSeed());
  ClassServer server(mailbox, rules);
  if (!server.start(options.port, why)) {
    out.writeLine("zerath-class: " + why);
    return 1;
  }
  const std::vector<std::string> addresses = joinAddresses(server.port());
  std::vector<std::string> lines = joinLines(addresses, rules.roomCode);
  lines.push_back("The answers are kept in " + folder + ".");
  SignedConsole console(base.console, lines, ::isatty(STDOUT_FILENO) != 0);
  for (const std::string& line : lines) out.writeLine(line);
  Platform withSign{base.raster,  base.display, base.keyboard, base.clock,
                    base.speaker, console,      base.observer};
  ClassHost host(withSign, room, mailbox, makeJoinSign(addresses, rules.roomCode), folder);
  host.setAfterStore(hooks.afterStore);
  if (hooks.ready) hooks.ready(server.port(), host);
  const int status = runProgram(host.platform(), options.programWords, &host);
  server.stop();
  return status;
}

}  // namespace zerath::classroom
