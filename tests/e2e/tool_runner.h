#pragma once
// Runs zerath-headless as a child process, as a user would, and keeps what
// it printed.  Every test gets a fresh output directory under the working
// directory (e2e-out/<suite>.<test>), left in place for a look after a failure.
#include <filesystem>
#include <string>
#include <vector>

#include <cstdint>

namespace zerath::e2e {

struct ToolRun {
  int status = -1;  // the exit status, or 128 + signal
  std::string out, err;
};

// The test's own output directory, emptied.
std::filesystem::path freshOutputDir();

// Starts the tool with args, stdin from the given text, in directory dir;
// returns its process id (-1 on failure).
int startTool(const std::vector<std::string>& args, const std::filesystem::path& dir,
              const std::string& stdinText = "");
// Waits for a started tool to end.
ToolRun finishTool(int pid, const std::filesystem::path& dir);

// Runs the tool with args, stdin from the given text, in directory dir.
ToolRun runTool(const std::vector<std::string>& args, const std::filesystem::path& dir,
                const std::string& stdinText = "");

// An RGB image read from a PNG (fails the test when it cannot be read).
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool white(int x, int y) const;
  bool black(int x, int y) const;
};
Image loadImage(const std::filesystem::path& file);

std::string readFile(const std::filesystem::path& file);

}  // namespace zerath::e2e
