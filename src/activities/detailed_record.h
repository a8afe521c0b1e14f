#pragma once
// The detailed record written beside every results block: for each estimate
// the text typed, the rate drawn and what the sky showed, so that an
// estimate can later be judged against the meteors there were to see.  One
// JSON line per block; it names its block by date, time and digest.
#include <string>
#include <string_view>
#include <vector>

#include "engine/world.h"

namespace zerath {

constexpr std::string_view kRecordFormat = "zerath session record 1";

// The record of the complete entries among the first count of results,
// without a line end.  block is the block's text as written.
std::string detailedRecordLine(int speed, const std::vector<TestResult>& results, int count,
                               std::string_view block);
std::string detailedRecordLine(const World& world, std::string_view block);
// Appends the record line to the store's record file (none: nothing to do).
// A record that cannot be written is reported on the console; the block,
// already stored, stands on its own.
void appendDetailedRecord(World& world, std::string_view block);

}  // namespace zerath
