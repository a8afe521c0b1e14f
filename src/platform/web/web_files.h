#pragma once
// Results files on the page: the browser's storage keeps each file as the
// blocks appended to it, so appending hands the block to the page and
// waits for the storage's answer.  Standard output and standard error are
// the page console.
#include "platform/results_files.h"

namespace zerath {

class WebResultsFiles : public ResultsFiles {
 public:
  bool append(const std::string& name, std::string_view block, std::string& why) override;
  bool appendRecord(const std::string& name, std::string_view record, std::string& why) override;
  bool showOnStandardOutput(std::string_view block, std::string& why) override;
  bool showOnStandardError(std::string_view block, std::string& why) override;
};

}  // namespace zerath
