#pragma once
// zerath-headless as a child process, with its standard input and output
// connected as a test asks: text, a path such as /dev/null, or closed.
#include <filesystem>
#include <string>
#include <vector>

namespace zerath::robust {

struct Stdin {
  enum Kind { Text, Path, Closed } kind = Text;
  std::string value;  // the text, or the path
  static Stdin text(std::string t) { return {Text, std::move(t)}; }
  static Stdin path(std::string p) { return {Path, std::move(p)}; }
  static Stdin closed() { return {Closed, {}}; }
};

struct ToolResult {
  int status = -1;  // the exit status, or 128 + signal
  std::string out, err;
};

// The default results file of a child run in dir (child_process.h).
inline std::filesystem::path defaultResultsFile(const std::filesystem::path& dir) {
  return dir / "xdg-data" / "zerath" / "results.txt";
}

// Runs the tool in dir with the given words.  Standard output goes to a
// file in dir (read back into out), or to stdoutPath when one is given.
ToolResult runHeadless(const std::vector<std::string>& args, const std::filesystem::path& dir,
                       const Stdin& in, const std::string& stdoutPath = "");

}  // namespace zerath::robust
