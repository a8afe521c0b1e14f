#pragma once
// Results files as files of the system; standard output and standard error
// as the process has them.
#include "platform/results_files.h"

namespace zerath {

class PosixResultsFiles : public ResultsFiles {
 public:
  bool append(const std::string& name, std::string_view block, std::string& why) override;
  bool showOnStandardOutput(std::string_view block, std::string& why) override;
  bool showOnStandardError(std::string_view block, std::string& why) override;
};

}  // namespace zerath
