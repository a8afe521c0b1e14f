/*
 * Lists the machine's IPv4 web addresses and makes random tokens; the two functions share no
 * state. A failed interface query gives an empty list, whereas a failed random read throws, so no
 * token is built from unfilled bytes.
 */
#include "class/host/network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace zerath::classroom {

std::vector<std::string> joinAddresses(int port) {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
    sockaddr_in in{};
    std::memcpy(&in, a->ifa_addr, sizeof in);
    char text[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &in.sin_addr, text, sizeof text) == nullptr) continue;
    const std::string address = "http://" + std::string(text) + ":" + std::to_string(port) + "/";
    bool seen = false;
    // Two interfaces can carry the same address, and each address is listed once.
    for (const std::string& s : out) seen = seen || s == address;
    if (!seen) out.push_back(address);
  }
  freeifaddrs(list);
  return out;
}

std::string randomToken() {
  unsigned char bytes[16];
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, so the loop continues behind those already
  // there.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw std::runtime_error("no random source");
    got += static_cast<size_t>(n);
  }
  std::string token;
  char hex[3];
  for (unsigned char b : bytes) {
    // The leading zero keeps two digits per byte (10 gives "0a").
    std::snprintf(hex, sizeof hex, "%02x", b);
    token += hex;
  }
  return token;
}

}  // namespace zerath::classroom
