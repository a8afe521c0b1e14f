#pragma once
// The detailed record of one participant's block, as the program writes
// one beside each of its own blocks: each answer, the rate drawn and what
// the sky showed.  The session folder keeps them in sessions.jsonl, one
// line per participant, where zerath-stats finds them beside the results
// files.
#include <string>
#include <string_view>
#include <vector>

#include "class/room/session_record.h"

namespace zerath::classroom {

constexpr const char* kRecordsFile = "sessions.jsonl";

// The person's answered entries in entry order, with what each run showed.
std::vector<TestResult> personResults(const SessionRecord& record, const Person& person);
// Their record line (no line end); block is their block's text.
std::string personRecordLine(const SessionRecord& record, const Person& person,
                             std::string_view block);

}  // namespace zerath::classroom
