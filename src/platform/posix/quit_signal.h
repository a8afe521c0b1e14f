#pragma once
// SIGINT and SIGTERM become a quit request instead of killing the program,
// so that the recorded results can still be saved; SIGPIPE and SIGXFSZ are ignored for
// the same reason.

namespace zerath {

void installQuitSignals();
bool quitSignalled();

}  // namespace zerath
