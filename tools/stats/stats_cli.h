#pragma once
// The command line of zerath-stats, callable in-process for tests.
#include <ostream>
#include <string>
#include <vector>

namespace zerath::stats {

// Exit statuses: everything read; a file unreadable or without a block
// (or the plot not written); a bad command line.
constexpr int kAllRead = 0;
constexpr int kNotAllRead = 1;
constexpr int kBadOptions = 2;

extern const char* const kUsage;

// args are the words after the program name.
int runStats(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zerath::stats
