// A slow link between two network namespaces: the packets between two TUN
// devices (one in each namespace, made beforehand with `ip tuntap add`)
// are carried with a delay of DELAY milliseconds, give or take up to
// JITTER, in each direction.  Packets of one direction stay in their order,
// as on a real line (a later packet never overtakes an earlier one), so the
// jitter shows in the gaps between packets, not as reordering.
//
//   delay_link DELAY JITTER SEED NAMESPACE-A DEVICE-A NAMESPACE-B DEVICE-B
//
// Writes "ready" to standard output once both devices are open, then
// carries packets until it is ended by a signal.
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

int64_t nowMicros() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

// Opens the TUN device `device` of the network namespace `name` (as `ip
// netns` names it); -1 with a message when it cannot.
int openTun(const std::string& name, const std::string& device) {
  const std::string path = "/var/run/netns/" + name;
  const int ns = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
    std::fprintf(stderr, "delay_link: cannot enter %s: %s\n", path.c_str(), std::strerror(errno));
    return -1;
  }
  ::close(ns);
  const int fd = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ifreq request{};
  request.ifr_flags = IFF_TUN | IFF_NO_PI;
  std::snprintf(request.ifr_name, IFNAMSIZ, "%s", device.c_str());
  if (fd < 0 || ::ioctl(fd, TUNSETIFF, &request) != 0) {
    std::fprintf(stderr, "delay_link: cannot open %s in %s: %s\n", device.c_str(), name.c_str(),
                 std::strerror(errno));
    return -1;
  }
  return fd;
}

struct Packet {
  int64_t due;
  std::vector<char> bytes;
};

// One direction of the link.
struct Direction {
  int from, to;
  std::deque<Packet> queue;
  int64_t lastDue = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: delay_link DELAY JITTER SEED NAMESPACE-A DEVICE-A NAMESPACE-B DEVICE-B\n");
    return 2;
  }
  const int64_t delay = std::atoll(argv[1]) * 1000;
  const int64_t jitter = std::atoll(argv[2]) * 1000;
  std::mt19937_64 random(std::strtoull(argv[3], nullptr, 10));
  std::uniform_int_distribution<int64_t> spread(-jitter, jitter);
  const int a = openTun(argv[4], argv[5]);
  const int b = a < 0 ? -1 : openTun(argv[6], argv[7]);
  if (a < 0 || b < 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  Direction directions[2] = {{a, b, {}, 0}, {b, a, {}, 0}};
  std::vector<char> buffer(65536);
  for (;;) {
    int64_t now = nowMicros();
    int wait = -1;
    for (Direction& d : directions) {
      while (!d.queue.empty() && d.queue.front().due <= now) {
        // A device that cannot take the packet now drops it, as a full
        // line would.
        (void)!::write(d.to, d.queue.front().bytes.data(), d.queue.front().bytes.size());
        d.queue.pop_front();
      }
      if (!d.queue.empty()) {
        const int64_t ms = (d.queue.front().due - now + 999) / 1000;
        wait = wait < 0 ? static_cast<int>(ms) : std::min(wait, static_cast<int>(ms));
      }
    }
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    if (::poll(fds, 2, wait) < 0 && errno != EINTR) return 1;
    now = nowMicros();
    for (int i = 0; i < 2; ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      Direction& d = directions[i];
      for (ssize_t n; (n = ::read(d.from, buffer.data(), buffer.size())) > 0;) {
        d.lastDue = std::max(d.lastDue, now + delay + spread(random));
        d.queue.push_back({d.lastDue, std::vector<char>(buffer.begin(), buffer.begin() + n)});
      }
    }
  }
}
