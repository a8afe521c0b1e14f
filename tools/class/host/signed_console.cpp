#include "class/host/signed_console.h"

namespace zerath::classroom {

std::vector<std::string> joinLines(const std::vector<std::string>& addresses) {
  if (addresses.empty())
    return {"zerath-class: this machine has no network address besides its own loopback;",
            "participants cannot join until it is connected to their network."};
  std::vector<std::string> lines = {"Participants join at:"};
  for (const std::string& a : addresses) lines.push_back("  " + a);
  return lines;
}

}  // namespace zerath::classroom
