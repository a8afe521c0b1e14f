/*
 * Parses the public URL, matches Host headers against it and picks the client's address behind a
 * proxy. parsePublicUrl stores scheme and host in lower case and a scheme's default port as 0, and
 * origin and isHost depend on that form. clientAddress stands apart from these and works on the
 * connection's peer and the forwarded header alone.
 */
#include "class/room/public_address.h"

#include <arpa/inet.h>

#include <cctype>

namespace zerath::classroom {

namespace {

std::string lowered(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A name of DNS labels (letters, digits, inner hyphens), or an IPv4 address.
bool validHost(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  // Addresses are accepted here because the loop below refuses a host without a letter.
  if (isIpv4(host)) return true;
  size_t start = 0;
  bool lettered = false;
  while (true) {
    const size_t dot = host.find('.', start);
    // Without a further dot the count is huge and substr stops at the end. Two dots in a row or a
    // final dot give an empty label, which is refused.
    const std::string label = host.substr(start, dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    for (char c : label) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
      lettered = lettered || std::isalpha(static_cast<unsigned char>(c));
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return lettered;  // all digits and dots would be a malformed address
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

bool isIpv4(const std::string& text) {
  in_addr a{};
  return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

std::string PublicAddress::origin() const {
  return scheme + "://" + host + (port != 0 ? ":" + std::to_string(port) : "");
}

bool PublicAddress::isHost(std::string_view hostHeader) const {
  const std::string h = lowered(hostHeader);
  // The header matches in any letter case, with or without the port.
  return h == host || h == host + ":" + std::to_string(effectivePort());
}

std::optional<PublicAddress> parsePublicUrl(std::string_view text, std::string& why) {
  // Set first so that every early return carries the message; success clears it.
  why = "--public-url wants https://NAME or http://NAME, with a port after a colon at most";
  PublicAddress a;
  const std::string lower = lowered(text);
  std::string_view rest = lower;
  if (rest.rfind("https://", 0) == 0) {
    a.scheme = "https";
    rest.remove_prefix(8);
  } else if (rest.rfind("http://", 0) == 0) {
    a.scheme = "http";
    rest.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  // A single final slash is dropped; a longer path fails because neither a host label nor a port
  // may contain a slash.
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  const size_t colon = rest.find(':');
  a.host = std::string(rest.substr(0, colon));
  if (!validHost(a.host)) return std::nullopt;
  if (colon != std::string_view::npos) {
    const std::string_view port = rest.substr(colon + 1);
    // Five digits at most keep n within 99999, so it cannot overflow before the range check.
    if (port.empty() || port.size() > 5) return std::nullopt;
    int n = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 65535) return std::nullopt;
    a.port = n;
    if (n == (a.scheme == "https" ? 443 : 80)) a.port = 0;
  }
  why.clear();
  return a;
}

std::string clientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::string& trustedProxy) {
  // The header counts only when the peer is the configured proxy, compared as text, so both must
  // be spelled alike.
  if (trustedProxy.empty() || peer != trustedProxy || forwardedFor.empty()) return peer;
  // A proxy appends the address it saw, so the last entry is the nearest proxy's own: "a, b"
  // yields "b". Earlier entries may come from the client itself.
  const size_t comma = forwardedFor.rfind(',');
  const std::string last(
      trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1)));
  in6_addr six{};
  // Only a well-formed IPv4 or IPv6 address is returned; for other text, such as an address with a
  // port, the peer stands in.
  if (isIpv4(last) || inet_pton(AF_INET6, last.c_str(), &six) == 1) return last;
  return peer;
}

}  // namespace zerath::classroom
