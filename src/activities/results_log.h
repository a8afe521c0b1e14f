#pragma once
#include <string>

#include "engine/world.h"

namespace zerath {

// The complete entries among 1..testCount: those whose estimate was
// accepted.  Only these are written.
int completeResultCount(const World& world);
// The block appended to the results file, CR LF line ends.  Its date and
// time are those of the session's start.
std::string formatResultsBlock(const World& world);
// Keeps the block as it stands in the session's journal (after every
// accepted estimate), so that no way of ending loses it.
void keepResults(World& world);
// Asks for the file name on the console and appends the block (an empty
// name writes it to standard output and to the store's default results
// file; blanks around a name are dropped and a leading "~/" is the home
// folder).  When nobody can answer (nobodyToAsk,
// or the input ends or fails at the prompt) the block goes, without a
// question, to the store's default results file and to standard output.
// Returns the exit status: 0 unless the block could not be written
// anywhere.  With no complete entry nothing is asked and nothing is written.
int writeResultsLog(World& world, bool nobodyToAsk = false);

}  // namespace zerath
