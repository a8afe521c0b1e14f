/*
 * Sets up a class session in order, runs the program on the calling thread and then stops the
 * server. Help, a rebuild and a command line the program does not take end early, before a folder
 * is made. Otherwise the folder, journal, room, server and host are built one on another, each as
 * a local that refers to earlier ones, so the order of declaration is also the order of lifetime.
 * A failed step of the setup writes its reason to the console and returns 1; after that the
 * program's own status is returned.
 */
#include "class/host/class_session.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "class/host/network.h"
#include "class/host/server.h"
#include "class/host/session_folder.h"
#include "class/host/signed_console.h"
#include "class/room/journal.h"
#include "class/room/sky_site.h"
#include "shell/options.h"
#include "shell/program.h"

namespace zerath::classroom {

namespace {

// True for a folder as well as a file; a path that stat cannot reach counts as absent.
bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A thousand followers at home hold a stream each: more open files than a
// process is given by default.
void allowManyConnections() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return;
  // At most 4096, and no more than the hard limit: a hard limit of 1024 gives 1024, one of 1048576
  // gives 4096.
  const rlim_t wanted =
      files.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(files.rlim_max, 4096);
  // A limit that is already higher stays as it is.
  if (files.rlim_cur >= wanted) return;
  // Only the soft limit changes, which needs no privilege. If the call fails, the session goes on
  // with the old limit.
  files.rlim_cur = wanted;
  ::setrlimit(RLIMIT_NOFILE, &files);
}

// The program's page for /sky/: the folder named, else the installed one,
// else the build tree's.
std::string skyFolder(const ClassOptions& options) {
  // A folder named with --site is the only one tried, so a wrong name comes back empty and is
  // refused below instead of another page being served in its place.
  if (!options.site.empty()) return findSkySite({options.site});
  return findSkySite({ZERATH_INSTALLED_SITE, ZERATH_BUILD_SITE});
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
  // check is thrown away: runProgram gets the words themselves. Without a host as its audience,
  // the program runs here with no class.
  if (parseOptionWords(options.programWords, check) != ParseOutcome::Valid)
    return runProgram(base, options.programWords);

  // The default name goes down to the minute, so a second session begun in the same minute gets
  // the same name and is stopped by the journal check below.
  const std::string folder = options.folder.empty()
                                 ? defaultFolderName(base.clock.today(), base.clock.timeOfDay())
                                 : options.folder;
  std::string why;
  if (!makeFolder(folder, why)) {
    out.writeLine("zerath-class: cannot make the folder " + folder + ": " + why);
    return 1;
  }
  const std::string journalPath = folder + "/" + kJournalFile;
  // The journal file marks a folder as used; a folder with other files in it passes. The check
  // comes before the open, so an earlier session's answers stay untouched.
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
  const std::string siteFolder = skyFolder(options);
  // Only a folder that was asked for is worth ending the session; with no --site, a missing page
  // gives just a notice further down.
  if (!options.site.empty() && siteFolder.empty()) {
    out.writeLine("zerath-class: " + options.site +
                  " holds no page of the program (no index.html); build it with "
                  "./scripts/web.sh --build, which writes build-web/site.");
    return 1;
  }
  const SkySite sky = SkySite::load(siteFolder);
  // A new code for every session, from the program's random source.
  AdmissionRules rules;
  // This one code goes into the admission rules, the printed lines and the join sign, which must
  // agree for a join to succeed.
  rules.roomCode = makeRoomCode(base.clock.randomSeed());
  rules.publicAddress = options.publicAddress;
  rules.trustedProxy = options.trustedProxy;
  allowManyConnections();
  ServerLimits limits;
  limits.trustedProxy = options.trustedProxy;
  // The server gets the address of sky and a reference to the mailbox, so both are declared before
  // it and outlive it.
  ClassServer server(mailbox, rules, limits, &sky);
  if (!server.start(options.port, why)) {
    out.writeLine("zerath-class: " + why);
    return 1;
  }
  // Read after the start, because the port comes from the server. The public address ends in "/"
  // so that "sky/?room=" can be added to it directly.
  const std::vector<std::string> addresses =
      options.publicAddress ? std::vector<std::string>{options.publicAddress->origin() + "/"}
                            : joinAddresses(server.port());
  std::vector<std::string> lines = joinLines(addresses, rules.roomCode);
  if (sky.found() && !addresses.empty()) {
    lines.push_back("At home, the sky follows at:");
    for (const std::string& a : addresses)
      lines.push_back("  " + a + "sky/?room=" + rules.roomCode);
  }
  lines.push_back("The answers are kept in " + folder + ".");
  if (!sky.found())
    out.writeLine(
        "zerath-class: no page of the program to serve at /sky/ for participants at home; "
        "build it with ./scripts/web.sh --build (it writes build-web/site), or name its "
        "folder with --site DIR.");
  SignedConsole console(base.console, lines, ::isatty(STDOUT_FILENO) != 0);
  for (const std::string& line : lines) out.writeLine(line);
  // The same platform with only the console replaced by the signed one.
  Platform withSign{base.raster,  base.display, base.keyboard, base.clock,
                    base.speaker, console,      base.observer};
  ClassHost host(withSign, room, mailbox, makeJoinSign(addresses, rules.roomCode), folder);
  host.setAfterStore(hooks.afterStore);
  // The server is already listening here, so requests can arrive before the program's first tick
  // and wait for the host to pump.
  if (hooks.ready) hooks.ready(server.port(), host);
  // The program runs on host.platform(), not withSign, since the host's keyboard is what serves
  // the room while the program waits for keys.
  const int status = runProgram(host.platform(), options.programWords, &host);
  // Stopped while the host, the room and the mailbox still exist.
  server.stop();
  return status;
}

}  // namespace zerath::classroom
