#include "tool_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "robust_support.h"

namespace zerath::robust {

namespace fs = std::filesystem;

std::vector<std::string> environmentIn(const fs::path& dir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view word = *e;
    if (word.rfind("XDG_DATA_HOME=", 0) != 0 && word.rfind("XDG_STATE_HOME=", 0) != 0)
      env.emplace_back(word);
  }
  env.push_back("XDG_DATA_HOME=" + (dir / "xdg-data").string());
  env.push_back("XDG_STATE_HOME=" + (dir / "xdg-state").string());
  return env;
}

ToolResult runHeadless(const std::vector<std::string>& args, const fs::path& dir,
                       const Stdin& in, const std::string& stdoutPath) {
  const fs::path inFile = dir / ".stdin", outFile = dir / ".stdout", errFile = dir / ".stderr";
  std::string inPath = in.kind == Stdin::Path ? in.value : inFile.string();
  if (in.kind == Stdin::Text) std::ofstream(inFile, std::ios::binary) << in.value;
  const std::string outPath = stdoutPath.empty() ? outFile.string() : stdoutPath;

  std::vector<std::string> words = {ZERATH_HEADLESS_BIN};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> envWords = environmentIn(dir);
  std::vector<char*> envp;
  for (auto& w : envWords) envp.push_back(w.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child: only async-signal-safe calls until exec.
    const int fdOut = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fdErr = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdOut < 0 || fdErr < 0 || ::dup2(fdOut, 1) < 0 || ::dup2(fdErr, 2) < 0) ::_exit(126);
    if (in.kind == Stdin::Closed) {
      ::close(0);
    } else {
      const int fdIn = ::open(inPath.c_str(), O_RDONLY);
      if (fdIn < 0 || ::dup2(fdIn, 0) < 0) ::_exit(126);
      ::close(fdIn);
    }
    ::close(fdOut);
    ::close(fdErr);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ToolResult r;
  int wstatus = 0;
  if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid) {
    ADD_FAILURE() << "cannot run " << ZERATH_HEADLESS_BIN;
    return r;
  }
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  if (stdoutPath.empty()) r.out = readFile(outFile);
  r.err = readFile(errFile);
  return r;
}

}  // namespace zerath::robust
