#pragma once
// A program run as a child process, as a user would run it, with its
// standard streams connected to files.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zerath::test_support {

struct ChildStreams {
  std::string in;  // the file read as standard input; empty: input closed
  std::string out, err;
};

// Starts words[0] with the words as its arguments, in directory dir (the
// stream files are opened before the child changes into it).  Returns the
// process id, or -1 when no process could be made.
inline int startChild(std::vector<std::string> words, const std::filesystem::path& dir,
                      const ChildStreams& streams) {
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls until exec.
  const int fdOut = ::open(streams.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int fdErr = ::open(streams.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fdOut < 0 || fdErr < 0 || ::dup2(fdOut, 1) < 0 || ::dup2(fdErr, 2) < 0) ::_exit(126);
  if (streams.in.empty()) {
    ::close(0);
  } else {
    const int fdIn = ::open(streams.in.c_str(), O_RDONLY);
    if (fdIn < 0 || ::dup2(fdIn, 0) < 0) ::_exit(126);
    ::close(fdIn);
  }
  ::close(fdOut);
  ::close(fdErr);
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// Waits for a started child: its exit status, 128 + the signal that ended
// it, or -1 when there is no such child.
inline int waitChild(int pid) {
  int wstatus = 0;
  if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid) return -1;
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace zerath::test_support
