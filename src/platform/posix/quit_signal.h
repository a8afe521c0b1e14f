#pragma once
// SIGINT, SIGTERM and SIGHUP become a quit request instead of killing the
// program, so that the recorded results can still be saved; SIGPIPE and
// SIGXFSZ are ignored for the same reason.
//
// SIGINT comes from a person at the keyboard, who can still be asked for a
// file name.  SIGTERM (a log-out, a shutdown) and SIGHUP (the terminal was
// closed) leave nobody to answer: the program must store its results
// without asking.

namespace zerath {

void installQuitSignals();
// Any of the three signals has come.
bool quitSignalled();
// SIGTERM or SIGHUP has come: nobody is there to answer a question.
bool nobodyToAskSignalled();

}  // namespace zerath
