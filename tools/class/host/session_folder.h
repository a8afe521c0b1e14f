#pragma once
// The session folder: its default name, and the results made again from
// its journal.
#include <string>

#include "platform/clock.h"

namespace zerath::classroom {

// zerath-class-YYYY-MM-DD-HHMM
std::string defaultFolderName(const Date& date, const TimeOfDay& time);
// Creates the folder (and the folders above it) when missing.
bool makeFolder(const std::string& folder, std::string& why);
// Makes the results files and the summary of a session from its journal.
// Refused when the folder holds its summary already.  Messages go to `out`.
int rebuildFolder(const std::string& folder, std::string& out);

}  // namespace zerath::classroom
