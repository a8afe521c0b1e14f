#pragma once
// The machine's side of the class: where participants reach it, and the
// random tokens that tell them apart.
#include <string>
#include <vector>

namespace zerath::classroom {

// "http://A.B.C.D:PORT/" for every non-loopback IPv4 address that is up.
std::vector<std::string> joinAddresses(int port);
// 32 hexadecimal digits from the system's random source.
std::string randomToken();

}  // namespace zerath::classroom
