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
  // Blanks dropped and "~/" the home folder; relative names below the
  // working folder.
  std::string typedName(std::string_view typed) override;
  std::string shownName(const std::string& name) override;
};

}  // namespace zerath
