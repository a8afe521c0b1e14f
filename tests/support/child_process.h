#pragma once
// A program run as a child process, as a user would run it, with its
// standard streams connected to files.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zerath::test_support {

struct ChildStreams {
  std::string in;  // the file read as standard input; empty: input closed
  std::string out, err;
};

// The environment of a child run in dir: this one's, with the default
// results file and the journals of the programs in dir/xdg-data and
// dir/xdg-state, so that no test touches the user's own.
inline std::vector<std::string> childEnvironment(const std::filesystem::path& dir) {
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

// In a forked child before exec: the signals that end a program as a
// terminal starts it, with their default actions and unblocked, whatever
// the test's caller left ignored or blocked (nohup ignores SIGHUP; some
// shells and runners ignore SIGINT or SIGPIPE).  Async-signal-safe.
inline void defaultEndingSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGQUIT}) {
    ::signal(sig, SIG_DFL);
    ::sigaddset(&set, sig);
  }
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The words as the null-ended array that exec takes; they must outlive it.
inline std::vector<char*> execArray(std::vector<std::string>& words) {
  std::vector<char*> array;
  for (auto& w : words) array.push_back(w.data());
  array.push_back(nullptr);
  return array;
}

// Starts words[0] with the words as its arguments, in directory dir (the
// stream files are opened before the child changes into it), with the
// environment of childEnvironment.  Returns the process id, or -1 when no
// process could be made.
inline int startChild(std::vector<std::string> words, const std::filesystem::path& dir,
                      const ChildStreams& streams) {
  std::vector<char*> argv = execArray(words);
  std::vector<std::string> envWords = childEnvironment(dir);
  std::vector<char*> envp = execArray(envWords);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The child: only async-signal-safe calls until exec.
  defaultEndingSignals();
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
  ::execve(argv[0], argv.data(), envp.data());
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
