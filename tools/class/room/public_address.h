#pragma once
// The address the participants reach from outside (--public-url), when the
// server stands behind a reverse proxy with TLS: printed and put in the QR
// code, and accepted as the requests' Host and Origin.
#include <optional>
#include <string>
#include <string_view>

namespace zerath::classroom {

struct PublicAddress {
  std::string scheme;  // "https" or "http"
  std::string host;    // a host name or an IPv4 address, in lower case
  int port = 0;        // 0: the scheme's own (443, 80)
  // scheme://host[:port], as a browser writes its Origin.
  std::string origin() const;
  int effectivePort() const { return port != 0 ? port : scheme == "https" ? 443 : 80; }
  // Whether a Host header names it.
  bool isHost(std::string_view hostHeader) const;
};

// https://NAME[:PORT] or http://..., with nothing after but one "/";
// nothing with the reason when the text is not one.
std::optional<PublicAddress> parsePublicUrl(std::string_view text, std::string& why);
// The client's address for the per-address limits: the last entry of
// X-Forwarded-For when the connection comes from the trusted proxy (and
// that entry is an address), else the connection's own.
std::string clientAddress(const std::string& peer, std::string_view forwardedFor,
                          const std::string& trustedProxy);
// Whether the text is an IPv4 address (dotted, four numbers).
bool isIpv4(const std::string& text);

}  // namespace zerath::classroom
