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

// The environment of a child that runs in dir: this one's, with the
// default results file and the journals in dir/xdg-data and dir/xdg-state,
// so that a test never touches the user's own.
std::vector<std::string> environmentIn(const std::filesystem::path& dir);

// The default results file of a child run in dir.
inline std::filesystem::path defaultResultsFile(const std::filesystem::path& dir) {
  return dir / "xdg-data" / "zerath" / "results.txt";
}

// Runs the tool in dir with the given words.  Standard output goes to a
// file in dir (read back into out), or to stdoutPath when one is given.
ToolResult runHeadless(const std::vector<std::string>& args, const std::filesystem::path& dir,
                       const Stdin& in, const std::string& stdoutPath = "");

}  // namespace zerath::robust
