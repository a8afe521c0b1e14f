#pragma once
// The processor time and memory of the benchmark's own process, as the
// class benchmarks report them for the server beside the program.
#include <sys/resource.h>
#include <time.h>

#include <fstream>
#include <string>

namespace zerath {

// Of the calling thread alone.
inline double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Of every thread of the process, user and system.
inline double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& v) {
    return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6;
  };
  return s(u.ru_utime) + s(u.ru_stime);
}

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"), 0 when missing.
inline long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return 0;
}

}  // namespace zerath
