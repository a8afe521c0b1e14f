#include "tool_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/png/png_writer.h"

namespace zerath::e2e {

namespace fs = std::filesystem;

fs::path freshOutputDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::current_path() / "e2e-out" /
                 (std::string(info->test_suite_name()) + "." + info->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int startTool(const std::vector<std::string>& args, const fs::path& dir,
              const std::string& stdinText) {
  fs::path in = dir / "stdin.txt", out = dir / "stdout.txt", err = dir / "stderr.txt";
  std::ofstream(in, std::ios::binary) << stdinText;
  std::vector<std::string> words = {ZERATH_HEADLESS_BIN};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // The child: only async-signal-safe calls until exec.
    int fdIn = open(in.c_str(), O_RDONLY);
    int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdIn < 0 || fdOut < 0 || fdErr < 0 || dup2(fdIn, 0) < 0 || dup2(fdOut, 1) < 0 ||
        dup2(fdErr, 2) < 0 || chdir(dir.c_str()) != 0)
      _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) ADD_FAILURE() << "cannot start " << ZERATH_HEADLESS_BIN;
  return pid;
}

ToolRun finishTool(int pid, const fs::path& dir) {
  ToolRun run;
  int wstatus = 0;
  if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) {
    ADD_FAILURE() << "lost the child process of " << ZERATH_HEADLESS_BIN;
    return run;
  }
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = readFile(dir / "stdout.txt");
  run.err = readFile(dir / "stderr.txt");
  return run;
}

ToolRun runTool(const std::vector<std::string>& args, const fs::path& dir,
                const std::string& stdinText) {
  return finishTool(startTool(args, dir, stdinText), dir);
}

bool Image::white(int x, int y) const {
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
