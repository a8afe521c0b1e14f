#pragma once
#include <string>

#include "engine/world.h"

namespace zerath {

// The complete entries among 1..testCount: those whose estimate was
// accepted.  Only these are written.
int completeResultCount(const World& world);
// The block appended to the results file, CR LF line ends, for the given date.
std::string formatResultsBlock(const World& world, const Date& date);
// Asks for the file name on the console and appends the block (an empty
// name writes it to standard output).  Returns the exit status: 0 unless
// the block could not be written anywhere.  With no complete entry nothing
// is asked and nothing is written.
int writeResultsLog(World& world);

}  // namespace zerath
