// A class of 200 on this machine: the program's thread runs the sky on the
// real clock with the room and its web server beside it, while 200 scripted
// participants (in a child process, each from an address of its own) answer
// over HTTP, all within the same two seconds after each mark opens.
// Reports real seconds per simulated second of each run (1.000 is exact),
// the work of a tick, the answers' round trips (median and 99th percentile),
// and the processor time and memory of the server.  Takes about 1.5 minutes.
//
//   build/bench/class_bench
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "class/host/class_host.h"
#include "class/host/network.h"
#include "class/host/server.h"
#include "class/room/journal.h"
#include "class/room/mailbox.h"
#include "class/room/room.h"
#include "display/stars.h"
#include "engine/frame_engine.h"
#include "engine/world.h"
#include "measured_real_clock.h"
#include "meteors/radiant.h"
#include "platform/posix/real_clock.h"
#include "support/quiet_devices.h"
#include "tick_count_keyboard.h"

namespace zerath::classroom {
namespace {

constexpr int kParticipants = 200;
constexpr int kRounds = 5;
constexpr int kRunSeconds = 10;  // simulated seconds of sky after each mark opens
constexpr int kSpreadMillis = 2000;

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto s = [](const timeval& v) {
    return static_cast<double>(v.tv_sec) + static_cast<double>(v.tv_usec) * 1e-6;
  };
  return s(u.ru_utime) + s(u.ru_stime);
}

long statusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  return 0;
}

// --- the participants' side (child process) -------------------------------------------

// One request on a new connection from 127.0.0.`host`; the status, or 0.
int request(int port, int host, const std::string& text, std::string* reply = nullptr) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(0x7F000000u | static_cast<uint32_t>(host));
  ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int status = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    (void)!::write(fd, text.data(), text.size());
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<size_t>(n));
    if (got.size() > 12) status = std::atoi(got.c_str() + 9);
    if (reply) *reply = got;
  }
  ::close(fd);
  return status;
}

std::string post(const std::string& path, const std::string& body, const std::string& token) {
  std::string r = "POST " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  if (!token.empty()) r += "Cookie: zerath_class=" + token + "\r\n";
  return r + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

void participants(int port, int goFd, int outFd) {
  std::vector<std::string> tokens(kParticipants);
  std::vector<std::thread> threads;
  for (int i = 0; i < kParticipants; ++i) {
    std::string reply;
    request(port, 10 + i, post("/api/join", "name=p" + std::to_string(i), ""), &reply);
    const size_t at = reply.find("zerath_class=");
    if (at != std::string::npos) tokens[static_cast<size_t>(i)] = reply.substr(at + 13, 32);
  }
  std::vector<double> trips;
  std::mutex mutex;
  for (int round = 0; round < kRounds; ++round) {
    char go;
    if (::read(goFd, &go, 1) != 1) break;
    threads.clear();
    for (int i = 0; i < kParticipants; ++i)
      threads.emplace_back([&, i] {
        std::mt19937 random(static_cast<unsigned>(round * 1000 + i));
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % kSpreadMillis));
        const auto start = std::chrono::steady_clock::now();
        const int status = request(port, 10 + i,
                                   post("/api/answer", "estimate=" + std::to_string(5 + i % 20),
                                        tokens[static_cast<size_t>(i)]));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::lock_guard lock(mutex);
        trips.push_back(status == 200 ? ms : -1);
      });
    for (auto& t : threads) t.join();
  }
  for (double t : trips) (void)!::write(outFd, &t, sizeof t);
}

// --- the program's side ---------------------------------------------------------------

struct Machine {
  MeasuredRealClock clock;
  test_support::QuietDevices devices;
  TickCountKeyboard keyboard;
  Observer observer;
  Platform platform = devices.platformWith(keyboard, clock, observer);
};

int run() {
  int goPipe[2], outPipe[2], portPipe[2];
  if (::pipe(goPipe) || ::pipe(outPipe) || ::pipe(portPipe)) return 1;
  const pid_t child = ::fork();
  if (child == 0) {
    int port = 0;
    if (::read(portPipe[0], &port, sizeof port) != sizeof port) ::_exit(1);
    ::close(outPipe[0]);
    participants(port, goPipe[0], outPipe[1]);
    ::_exit(0);
  }
  ::close(outPipe[1]);

  Machine m;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zerath-class-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Mailbox mailbox;
  FileJournal journal;
  std::string why;
  if (!journal.open((folder / kJournalFile).string(), why)) return 1;
  Room room(journal, "trainer", randomToken);
  ClassServer server(mailbox);
  if (!server.start(0, why)) return 1;
  ClassHost host(m.platform, room, mailbox, makeJoinSign({}), folder.string());

  // The calibration, as at every start.
  auto world = std::make_unique<World>(host.platform());
  World& w = *world;
  w.audience = &host;
  w.random.reseed(m.clock.randomSeed());
  deriveRadiantGeometry(w.options, w.geometry);
  generateStars(w.stars, w.options.num_stars, w.random, m.devices.raster);
  startupSchedule(w);
  w.calibrationT0 = m.clock.monotonicMicros();
  std::printf("calibrating (40 s) ...\n");
  std::fflush(stdout);
  // The instructions screen's key: the keyboard says one is there at once.
  m.keyboard.endAfterPolls(0);
  while (w.currentTick != 0 || w.calibrationPhase != CalibrationPhase::Calibrated) engineTick(w);
  std::printf("idle delay %d, loaded delay %d\n", w.idleDelay, w.loadedDelay);

  const int port = server.port();
  (void)!::write(portPipe[1], &port, sizeof port);
  // Until all have joined: the program's thread serves them.
  while (room.joined() < kParticipants) {
    host.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const double cpu0 = processCpuSeconds();
  double programCpu = 0, worstRatio = 0, worstWork = 0;
  int openRound = 0;
  host.setAfterPump([&] {
    if (openRound == 0 || w.currentTick == 0) return;
    room.openTest(openRound, openRound, 12.5);
    mailbox.publish(room);
    (void)!::write(goPipe[1], "g", 1);
    openRound = 0;
  });
  std::printf("%-6s %10s %14s\n", "round", "real/sim", "work us/tick");
  for (int round = 1; round <= kRounds; ++round) {
    // Answers open once the run is under way (the run's start tells the
    // room what the sky shows), and every participant answers within two
    // seconds while the sky runs, as at a mark of a continuous test.
    openRound = round;
    const int ticks = kRunSeconds * 100 / w.options.speed;
    w.activity = Activity::Training;
    w.meanInterval = 10;
    m.clock.waited = 0;
    m.keyboard.endAfterPolls(ticks);
    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    startRun(w);
    while (w.currentTick != 0) engineTick(w);
    const double real =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    programCpu += threadCpuSeconds() - cpuStart;
    room.closeTest();
    const double ratio = real / kRunSeconds;
    const double work = (real - m.clock.waited) / ticks * 1e6;
    worstRatio = std::max(worstRatio, std::abs(ratio - 1));
    worstWork = std::max(worstWork, work);
    std::printf("%-6d %10.4f %14.1f   (%d answers)\n", round, ratio, work,
                static_cast<int>(room.answersTo(round).size()));
  }
  const double serverCpu = processCpuSeconds() - cpu0 - programCpu;
  ::close(goPipe[1]);
  std::vector<double> trips;
  double t;
  while (::read(outPipe[0], &t, sizeof t) == sizeof t) trips.push_back(t);
  ::waitpid(child, nullptr, 0);
  const long failed = std::count_if(trips.begin(), trips.end(), [](double v) { return v < 0; });
  trips.erase(std::remove_if(trips.begin(), trips.end(), [](double v) { return v < 0; }),
              trips.end());
  std::sort(trips.begin(), trips.end());
  auto at = [&](double q) {
    return trips.empty() ? 0
                         : trips[static_cast<size_t>(q * static_cast<double>(trips.size() - 1))];
  };
  std::printf("worst |real/sim - 1|      : %.4f %%\n", 100 * worstRatio);
  std::printf("worst work per tick       : %.1f us\n", worstWork);
  std::printf("answers                   : %zu acknowledged, %ld failed\n", trips.size(), failed);
  std::printf("answer round trip         : median %.1f ms, p99 %.1f ms\n", at(0.5), at(0.99));
  std::printf("server processor time     : %.2f s over %d rounds (%.1f ms per answer)\n", serverCpu,
              kRounds, trips.empty() ? 0.0 : 1000 * serverCpu / static_cast<double>(trips.size()));
  std::printf("memory (resident, peak)   : %ld kB, %ld kB\n", statusKb("VmRSS:"),
              statusKb("VmHWM:"));
  server.stop();
  std::filesystem::remove_all(folder);
  return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace zerath::classroom

int main() { return zerath::classroom::run(); }
