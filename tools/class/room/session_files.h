#pragma once
// The files of a session folder that no participant's results may take.
#include <set>
#include <string>

namespace zerath::classroom {

// The keys (as resultsFileName compares them) of the session's own files,
// journal and summary, and of every entry the folder holds already.
std::set<std::string> takenFileNames(const std::string& folder);

}  // namespace zerath::classroom
