// A class at home of 1000 followers on this machine: the program's thread
// runs the sky on the real clock with the room and its web server beside
// it, while 1000 scripted followers (in a child process, each from an
// address of its own, 127.1.x.y) hold their event streams and compute no
// sky, with the server's own limits (the room seats 200: the followers
// past those follow without a seat).
// Reports real seconds per simulated second of each run (1.000 is exact),
// the time from a run's start (the moment the program starts it) to its
// `run` event at the followers and from every `tick` event's stamp (the
// server's) to its arrival (median, 99th percentile), the processor time of the server
// besides the program's thread, and the memory of the whole.  Both sides
// read the same monotonic clock.  Takes about a minute.
//
//   build/bench/follow_bench [FOLLOWERS]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "class/host/class_host.h"
#include "class/host/network.h"
#include "class/host/server.h"
#include "class/room/journal.h"
#include "class/room/mailbox.h"
#include "class/room/room.h"
#include "class_machine.h"
#include "display/stars.h"
#include "engine/frame_engine.h"
#include "engine/world.h"
#include "measured_real_clock.h"
#include "meteors/radiant.h"
#include "process_figures.h"
#include "support/quiet_devices.h"
#include "tick_count_keyboard.h"

namespace zerath::classroom {
namespace {

constexpr int kRuns = 5;
constexpr int kRunSeconds = 10;

double monotonicMillis() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void raiseOpenFiles(rlim_t wanted) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min(files.rlim_max, wanted);
  setrlimit(RLIMIT_NOFILE, &files);
}

// --- the followers' side (child process) ----------------------------------------------

// 127.1.x.y, y from 1 to 250: one address per follower.
in_addr_t followerAddress(int i) {
  return htonl(0x7F010000u | static_cast<uint32_t>((i / 250) << 8) |
               static_cast<uint32_t>(i % 250 + 1));
}

int connectFrom(in_addr_t from, int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = from;
  ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A join as the phone's page makes it; the cookie's token, or "" when the
// room has no seat left.
std::string join(int port, int i, const std::string& roomCode) {
  const int fd = connectFrom(followerAddress(i), port);
  if (fd < 0) return "";
  const std::string host = "127.0.0.1:" + std::to_string(port);
  const std::string body = "name=f" + std::to_string(i) + "&room=" + roomCode;
  const std::string text = "POST /api/join HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" +
                           host +
                           "\r\nConnection: close\r\nContent-Type: "
                           "application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body;
  (void)!::write(fd, text.data(), text.size());
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  const size_t at = got.find("zerath_class=");
  return at == std::string::npos ? "" : got.substr(at + 13, 32);
}

// The number after `"key":` in a line of JSON, or -1.
double field(const std::string& json, const char* key) {
  const std::string k = std::string("\"") + key + "\":";
  const size_t at = json.find(k);
  return at == std::string::npos ? -1 : std::atof(json.c_str() + at + k.size());
}

struct Follower {
  int fd = -1;
  std::string in;
  bool headDone = false, heard = false;
};

// What the followers saw, sent to the parent when its pipe closes.
struct Seen {
  std::vector<double> runArrivals[kRuns + 1];  // per run: when each follower got it
  std::vector<double> tickDelays;
  int ends = 0, streamsLost = 0;
};

// One event of a follower's stream.
void take(const std::string& name, const std::string& data, double now, Seen& seen) {
  const int run = static_cast<int>(field(data, "run"));
  if (run < 1 || run > kRuns) return;
  if (name == "run") {
    seen.runArrivals[run].push_back(now);
  } else if (name == "tick") {
    seen.tickDelays.push_back(now - field(data, "at"));
  } else if (name == "end") {
    ++seen.ends;
  }
}

// Reads what arrived; false when the stream ended.
bool readStream(Follower& f, Seen& seen) {
  char buffer[16384];
  ssize_t n;
  while ((n = ::read(f.fd, buffer, sizeof buffer)) > 0) f.in.append(buffer, static_cast<size_t>(n));
  const bool open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  const double now = monotonicMillis();
  if (!f.headDone) {
    const size_t end = f.in.find("\r\n\r\n");
    if (end == std::string::npos) return open;
    f.in.erase(0, end + 4);
    f.headDone = true;
  }
  for (size_t end; (end = f.in.find("\n\n")) != std::string::npos;) {
    const std::string block = f.in.substr(0, end);
    f.in.erase(0, end + 2);
    f.heard = true;
    std::string name, data;
    size_t from = 0;
    while (from <= block.size()) {
      size_t to = block.find('\n', from);
      if (to == std::string::npos) to = block.size();
      const std::string line = block.substr(from, to - from);
      if (line.rfind("event: ", 0) == 0) name = line.substr(7);
      if (line.rfind("data: ", 0) == 0) data = line.substr(6);
      from = to + 1;
    }
    take(name, data, now, seen);
  }
  return open;
}

void followers(int count, int port, const std::string& roomCode, int readyFd, int stopFd,
               int outFd) {
  raiseOpenFiles(static_cast<rlim_t>(count) + 256);
  std::vector<Follower> all(static_cast<size_t>(count));
  const int poller = ::epoll_create1(0);
  int seated = 0;
  for (int i = 0; i < count; ++i) {
    const std::string token = join(port, i, roomCode);
    seated += !token.empty();
    Follower& f = all[static_cast<size_t>(i)];
    f.fd = connectFrom(followerAddress(i), port);
    if (f.fd < 0) continue;
    // HTTP/1.0: the stream comes as it is, without chunks.
    std::string text =
        "GET /api/events HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    if (!token.empty()) text += "Cookie: zerath_class=" + token + "\r\n";
    text += "\r\n";
    (void)!::write(f.fd, text.data(), text.size());
    ::fcntl(f.fd, F_SETFL, O_NONBLOCK);
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u32 = static_cast<uint32_t>(i);
    ::epoll_ctl(poller, EPOLL_CTL_ADD, f.fd, &e);
  }
  Seen seen;
  bool ready = false;
  std::vector<epoll_event> events(256);
  pollfd stop{stopFd, POLLIN, 0};
  while (::poll(&stop, 1, 0) == 0) {
    const int n = ::epoll_wait(poller, events.data(), static_cast<int>(events.size()), 50);
    for (int k = 0; k < n; ++k) {
      Follower& f = all[events[static_cast<size_t>(k)].data.u32];
      if (!readStream(f, seen)) {
        ::close(f.fd);
        f.fd = -1;
        ++seen.streamsLost;
      }
    }
    // All streams have said their first event: the runs may begin.
    if (!ready && std::all_of(all.begin(), all.end(),
                              [](const Follower& f) { return f.heard || f.fd < 0; })) {
      ready = true;
      (void)!::write(readyFd, &seated, sizeof seated);
    }
  }
  for (Follower& f : all)
    if (f.fd >= 0) ::close(f.fd);
  auto put = [outFd](const void* p, size_t size) { (void)!::write(outFd, p, size); };
  for (int r = 1; r <= kRuns; ++r) {
    const size_t n = seen.runArrivals[r].size();
    put(&n, sizeof n);
    put(seen.runArrivals[r].data(), n * sizeof(double));
  }
  const size_t n = seen.tickDelays.size();
  put(&n, sizeof n);
  put(seen.tickDelays.data(), n * sizeof(double));
  put(&seen.ends, sizeof seen.ends);
  put(&seen.streamsLost, sizeof seen.streamsLost);
}

// --- the program's side ---------------------------------------------------------------

bool readAll(int fd, void* p, size_t size) {
  auto* at = static_cast<char*>(p);
  while (size > 0) {
    const ssize_t n = ::read(fd, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

int run(int count) {
  raiseOpenFiles(static_cast<rlim_t>(count) + 256);
  int portPipe[2], readyPipe[2], stopPipe[2], outPipe[2];
  if (::pipe(portPipe) || ::pipe(readyPipe) || ::pipe(stopPipe) || ::pipe(outPipe)) return 1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(stopPipe[1]);
    ::close(outPipe[0]);
    int port = 0;
    char code[6];
    if (!readAll(portPipe[0], &port, sizeof port) || !readAll(portPipe[0], code, sizeof code))
      ::_exit(1);
    followers(count, port, std::string(code, sizeof code), readyPipe[1], stopPipe[0], outPipe[1]);
    ::_exit(0);
  }
  ::close(stopPipe[0]);
  ::close(outPipe[1]);

  Machine m;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("zerath-follow-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Mailbox mailbox;
  FileJournal journal;
  std::string why;
  if (!journal.open((folder / kJournalFile).string(), why)) return 1;
  Room room(journal, "trainer", randomToken);
  AdmissionRules rules;
  rules.roomCode = makeRoomCode(m.clock.randomSeed());
  ClassServer server(mailbox, rules);
  if (!server.start(0, why)) return 1;
  ClassHost host(m.platform, room, mailbox, makeJoinSign({}, rules.roomCode), folder.string());

  auto world = std::make_unique<World>(host.platform());
  World& w = *world;
  w.audience = &host;
  calibrate(m, w);

  const int port = server.port();
  (void)!::write(portPipe[1], &port, sizeof port);
  (void)!::write(portPipe[1], rules.roomCode.data(), rules.roomCode.size());
  // Until every follower has joined and holds its stream: the program's
  // thread serves them.
  std::printf("%d followers joining ...\n", count);
  std::fflush(stdout);
  int seated = 0;
  for (pollfd ready{readyPipe[0], POLLIN, 0}; ::poll(&ready, 1, 1) == 0;) host.pump();
  (void)!::read(readyPipe[0], &seated, sizeof seated);
  std::printf("%d streams open (%d followers seated)\n", count, seated);
  const double cpu0 = processCpuSeconds();
  double programCpu = 0, worstRatio = 0;
  double runStarts[kRuns + 1] = {};
  std::printf("%-6s %10s %14s\n", "run", "real/sim", "work us/tick");
  for (int r = 1; r <= kRuns; ++r) {
    const int ticks = kRunSeconds * 100 / w.options.speed;
    w.activity = Activity::Training;
    w.meanInterval = 10;
    m.clock.waited = 0;
    m.keyboard.endAfterPolls(ticks);
    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    runStarts[r] = monotonicMillis();
    startRun(w);
    while (w.currentTick != 0) engineTick(w);
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    programCpu += threadCpuSeconds() - cpuStart;
    const double ratio = real / kRunSeconds;
    worstRatio = std::max(worstRatio, std::abs(ratio - 1));
    std::printf("%-6d %10.5f %14.1f\n", r, ratio, (real - m.clock.waited) / ticks * 1e6);
    // Between runs, as between a trainer's: the room is served.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
         std::chrono::steady_clock::now() < until;) {
      host.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  const double serverCpu = processCpuSeconds() - cpu0 - programCpu;
  ::close(stopPipe[1]);
  std::vector<double> runDelays;
  size_t got = 0;
  bool whole = true;
  for (int r = 1; r <= kRuns; ++r) {
    size_t n = 0;
    whole = whole && readAll(outPipe[0], &n, sizeof n);
    std::vector<double> arrivals(whole ? n : 0);
    whole = whole && readAll(outPipe[0], arrivals.data(), n * sizeof(double));
    got += arrivals.size();
    for (double a : arrivals) runDelays.push_back(a - runStarts[r]);
  }
  size_t n = 0;
  whole = whole && readAll(outPipe[0], &n, sizeof n);
  std::vector<double> tickDelays(whole ? n : 0);
  int ends = 0, lost = 0;
  whole = whole && readAll(outPipe[0], tickDelays.data(), n * sizeof(double)) &&
          readAll(outPipe[0], &ends, sizeof ends) && readAll(outPipe[0], &lost, sizeof lost);
  ::waitpid(child, nullptr, 0);
  const size_t expected = static_cast<size_t>(count) * kRuns;
  std::printf("worst |real/sim - 1|        : %.4f %%\n", 100 * worstRatio);
  std::printf("run events received        : %zu of %zu, end events %d, streams lost %d\n", got,
              expected, ends, lost);
  std::printf("run start to its run event : median %.1f ms, p99 %.1f ms\n",
              quantile(runDelays, 0.5), quantile(runDelays, 0.99));
  std::printf("tick stamp to its event    : median %.1f ms, p99 %.1f ms (%zu events)\n",
              quantile(tickDelays, 0.5), quantile(tickDelays, 0.99), tickDelays.size());
  std::printf("server processor time      : %.2f s over %d runs of %d s (%.1f %% of a core)\n",
              serverCpu, kRuns, kRunSeconds, 100 * serverCpu / (kRuns * kRunSeconds));
  std::printf("memory (resident, peak)    : %ld kB, %ld kB\n", statusKb("VmRSS:"),
              statusKb("VmHWM:"));
  server.stop();
  std::filesystem::remove_all(folder);
  return whole && got == expected && worstRatio <= 0.001 ? 0 : 1;
}

}  // namespace
}  // namespace zerath::classroom

int main(int argc, char** argv) {
  return zerath::classroom::run(argc > 1 ? std::atoi(argv[1]) : 1000);
}
