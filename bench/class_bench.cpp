// A class of 200 on this machine: the program's thread runs the sky on the
// real clock with the room and its web server beside it, while 200 scripted
// participants (in a child process, each from an address of its own) answer
// over HTTP, all within the same two seconds after each mark opens.  All the
// while, another child holds 2000 connections from one address (127.0.0.1)
// that each send a request's first line and then one byte every 2.5 s, and
// opens again every one the server closes or refuses, a second later: the
// server lets one address hold only a few connections and cuts each at its
// request's deadline, so most of the 2000 are refused at once.
// Reports real seconds per simulated second of each run (1.000 is exact),
// the work of a tick, the answers' round trips (median and 99th percentile),
// what became of the trickle, and the processor time and memory of the
// server.  Takes about 1.5 minutes.
//
//   build/bench/class_bench
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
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
#include "class_machine.h"
#include "display/stars.h"
#include "engine/frame_engine.h"
#include "engine/world.h"
#include "measured_real_clock.h"
#include "meteors/radiant.h"
#include "platform/posix/real_clock.h"
#include "process_figures.h"
#include "support/quiet_devices.h"
#include "tick_count_keyboard.h"

namespace zerath::classroom {
namespace {

constexpr int kParticipants = 200;
constexpr int kRounds = 5;
constexpr int kRunSeconds = 10;  // simulated seconds of sky after each mark opens
constexpr int kSpreadMillis = 2000;
constexpr int kTrickle = 2000;
constexpr auto kTrickleByte = std::chrono::milliseconds(2500);
constexpr auto kTrickleAgain = std::chrono::milliseconds(1000);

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

// `host`: "127.0.0.1:PORT", as a phone's page sends it.
std::string post(const std::string& host, const std::string& path, const std::string& body,
                 const std::string& token) {
  std::string r = "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                  "\r\nConnection: close\r\n";
  if (!token.empty()) r += "Cookie: zerath_class=" + token + "\r\n";
  return r + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

void participants(int port, const std::string& roomCode, int goFd, int outFd) {
  const std::string host = "127.0.0.1:" + std::to_string(port);
  std::vector<std::string> tokens(kParticipants);
  std::vector<std::thread> threads;
  for (int i = 0; i < kParticipants; ++i) {
    std::string reply;
    request(port, 10 + i,
            post(host, "/api/join", "name=p" + std::to_string(i) + "&room=" + roomCode, ""),
            &reply);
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
        const int status =
            request(port, 10 + i,
                    post(host, "/api/answer", "estimate=" + std::to_string(5 + i % 20),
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

// --- the trickle (another child process) ---------------------------------------------

struct TrickleFigures {
  long opened = 0, refused = 0, cut = 0, failed = 0;
};

// One connection of the trickle, from 127.0.0.1.
struct Slot {
  int fd = -1;
  bool heard = false;  // the server said something (its 408)
  std::chrono::steady_clock::time_point next;
};

void openSlot(Slot& s, int port, TrickleFigures& f) {
  s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  s.heard = false;
  if (::connect(s.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
    ::close(s.fd);
    s.fd = -1;
    ++f.failed;
    return;
  }
  ++f.opened;
  s.next = std::chrono::steady_clock::now();
}

// From the port read on `control` until it closes: every slot sends the
// first line, then a byte every kTrickleByte; a slot the server closed
// opens again after kTrickleAgain.
TrickleFigures trickle(int control) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, kTrickle + 256);
  setrlimit(RLIMIT_NOFILE, &files);
  TrickleFigures f;
  int port = 0;
  if (::read(control, &port, sizeof port) != sizeof port) return f;
  std::vector<Slot> slots(kTrickle);
  std::vector<bool> started(kTrickle);
  for (Slot& s : slots) openSlot(s, port, f);
  pollfd stop{control, POLLIN, 0};
  const std::string first = "POST /api/join HTTP/1.1\r\n";
  while (::poll(&stop, 1, 10) == 0) {
    const auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < slots.size(); ++i) {
      Slot& s = slots[i];
      if (s.fd < 0) {
        if (now >= s.next) openSlot(s, port, f);
        started[i] = false;
        continue;
      }
      char buffer[512];
      const ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
      if (n > 0) s.heard = true;
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) {
        ++(s.heard ? f.cut : f.refused);
        ::close(s.fd);
        s.fd = -1;
        s.next = now + kTrickleAgain;
        continue;
      }
      if (now < s.next) continue;
      const std::string text = started[i] ? std::string("X") : first;
      if (::send(s.fd, text.data(), text.size(), MSG_NOSIGNAL) ==
          static_cast<ssize_t>(text.size())) {
        started[i] = true;
        s.next = now + kTrickleByte;
      }
    }
  }
  for (Slot& s : slots)
    if (s.fd >= 0) ::close(s.fd);
  return f;
}

// --- the program's side ---------------------------------------------------------------

int run() {
  int goPipe[2], outPipe[2], portPipe[2], tricklePipe[2], trickleOut[2];
  if (::pipe(goPipe) || ::pipe(outPipe) || ::pipe(portPipe) || ::pipe(tricklePipe) ||
      ::pipe(trickleOut))
    return 1;
  const pid_t child = ::fork();
  if (child == 0) {
    int port = 0;
    char code[6];
    if (::read(portPipe[0], &port, sizeof port) != sizeof port) ::_exit(1);
    if (::read(portPipe[0], code, sizeof code) != sizeof code) ::_exit(1);
    ::close(outPipe[0]);
    ::close(tricklePipe[1]);
    participants(port, std::string(code, sizeof code), goPipe[0], outPipe[1]);
    ::_exit(0);
  }
  ::close(outPipe[1]);
  const pid_t attacker = ::fork();
  if (attacker == 0) {
    ::close(tricklePipe[1]);
    ::close(goPipe[1]);
    const TrickleFigures f = trickle(tricklePipe[0]);
    (void)!::write(trickleOut[1], &f, sizeof f);
    ::_exit(0);
  }
  ::close(trickleOut[1]);

  Machine m;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zerath-class-bench-" + std::to_string(::getpid()));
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
  std::printf("calibrating (40 s) ...\n");
  std::fflush(stdout);
  calibrate(m, w);
  std::printf("idle delay %d, loaded delay %d\n", w.idleDelay, w.loadedDelay);

  const int port = server.port();
  (void)!::write(portPipe[1], &port, sizeof port);
  (void)!::write(portPipe[1], rules.roomCode.data(), rules.roomCode.size());
  // Until all have joined: the program's thread serves them.
  while (room.joined() < kParticipants) {
    host.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The trickle begins, and runs through every round.
  (void)!::write(tricklePipe[1], &port, sizeof port);
  std::this_thread::sleep_for(std::chrono::seconds(1));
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
  ::close(tricklePipe[1]);
  TrickleFigures trickled;
  (void)!::read(trickleOut[0], &trickled, sizeof trickled);
  ::waitpid(attacker, nullptr, 0);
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
  std::printf(
      "trickle from 127.0.0.1    : %d at once, %ld connections opened: %ld refused at once "
      "(one address holds only a few), %ld cut at the deadline (408), %ld not opened\n",
      kTrickle, trickled.opened, trickled.refused, trickled.cut, trickled.failed);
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
