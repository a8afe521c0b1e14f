#pragma once
// The statistics of summary.txt: for every participant, the errors, the
// noise floor and the personal calibration in the words of zerath-stats, made by its own code from
// the participant's block and detailed record.
#include <string>
#include <vector>

namespace zerath::classroom {

struct PersonFiles {
  std::string name;
  std::string file;    // the results file's name in the folder
  std::string block;   // its text
  std::string record;  // the record line
};

// CR LF line ends, as the rest of the summary.
std::string summaryStatistics(const std::vector<PersonFiles>& people);

}  // namespace zerath::classroom
