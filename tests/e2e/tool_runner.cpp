/*
 * Runs the tool as a child process with its three standard streams tied to files in the test's
 * directory, and reads screenshots back as RGB pixels. Starting and finishing are separate steps,
 * so that a test can act on the running process in between; runTool joins them.
 */
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/png/png_writer.h"
#include "support/child_process.h"

namespace zerath::e2e {

namespace fs = std::filesystem;

fs::path freshOutputDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir =
      fs::current_path() / "e2e-out" / (std::string(info->test_suite_name()) + "." + info->name());
  // Files left by an earlier run would otherwise satisfy checks that a file exists.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that is missing reads as an empty string, so a test can poll for one not yet written.
  return {std::istreambuf_iterator<char>(in), {}};
}

int startTool(const std::vector<std::string>& args, const fs::path& dir,
              const std::string& stdinText) {
  const fs::path in = dir / "stdin.txt";
  // The temporary stream closes at the end of this statement, so the text is complete before the
  // child starts.
  std::ofstream(in, std::ios::binary) << stdinText;
  std::vector<std::string> words = {ZERATH_HEADLESS_BIN};
  words.insert(words.end(), args.begin(), args.end());
  const int pid = test_support::startChild(
      words, dir, {in.string(), (dir / "stdout.txt").string(), (dir / "stderr.txt").string()});
  if (pid < 0) ADD_FAILURE() << "cannot start " << ZERATH_HEADLESS_BIN;
  return pid;
}

ToolRun finishTool(int pid, const fs::path& dir) {
  ToolRun run;
  run.status = test_support::waitChild(pid);
  if (run.status < 0) {
    ADD_FAILURE() << "lost the child process of " << ZERATH_HEADLESS_BIN;
    return run;
  }
  // Read only after the child has ended, when its output is complete.
  run.out = readFile(dir / "stdout.txt");
  run.err = readFile(dir / "stderr.txt");
  return run;
}

ToolRun runTool(const std::vector<std::string>& args, const fs::path& dir,
                const std::string& stdinText) {
  return finishTool(startTool(args, dir, stdinText), dir);
}

bool Image::white(int x, int y) const {
  // Three bytes per pixel, row by row: (3, 2) at width 640 starts at byte 3849. The coordinates
  // are not checked, so they must lie inside the image.
  size_t at = (static_cast<size_t>(y) * width + x) * 3;
  return rgb[at] == 255 && rgb[at + 1] == 255 && rgb[at + 2] == 255;
}

bool Image::black(int x, int y) const {
  size_t at = (static_cast<size_t>(y) * width + x) * 3;
  return rgb[at] == 0 && rgb[at + 1] == 0 && rgb[at + 2] == 0;
}

Image loadImage(const fs::path& file) {
  Image image;
  std::string why;
  EXPECT_TRUE(readRgbPng(file.string(), image.width, image.height, image.rgb, why)) << why;
  return image;
}

}  // namespace zerath::e2e
