#pragma once
// Where the blocks of the results log go: the file the user names (the
// block appended, the file never truncated), standard output and standard
// error.  Each backend brings its own: files of the system, the page's
// storage in the browser.
//
// This base has no file system: it refuses every file and shows nothing.
// Tests and backends that keep no files use it as it is.
#include <string>
#include <string_view>

namespace zerath {

class ResultsFiles {
 public:
  virtual ~ResultsFiles() = default;
  // Appends the block to the named file, creating it when missing.  On
  // failure returns false and says why.
  virtual bool append(const std::string& /*name*/, std::string_view /*block*/, std::string& why) {
    why = "no results files here";
    return false;
  }
  // Appends a detailed record beside the results: on a file system the
  // same as a block; the page keeps it in its store without naming the
  // session after it.
  virtual bool appendRecord(const std::string& name, std::string_view record, std::string& why) {
    return append(name, record, why);
  }
  // Shows the block on standard output (flushed), or on standard error, the
  // last place a block can go; false with the reason when it cannot.
  virtual bool showOnStandardOutput(std::string_view /*block*/, std::string& why) {
    why = "no standard output here";
    return false;
  }
  virtual bool showOnStandardError(std::string_view /*block*/, std::string& why) {
    why = "no standard error here";
    return false;
  }

  // The name a typed answer means: the blanks and tabs around it dropped
  // (nobody means a file " results.txt").  A file system with a home folder
  // reads a leading "~/" as that folder too.
  virtual std::string typedName(std::string_view typed) {
    constexpr std::string_view kBlanks = " \t";
    const size_t first = typed.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return "";
    return std::string(typed.substr(first, typed.find_last_not_of(kBlanks) - first + 1));
  }
  // The name as a message shows it: where it lies in full (a file system's
  // whole path, not one relative to a working folder nobody sees).
  virtual std::string shownName(const std::string& name) { return name; }

  // The files that are none.
  static ResultsFiles& none() {
    static ResultsFiles nothing;
    return nothing;
  }
};

}  // namespace zerath
