/*
 * Builds the lines that tell participants where to join, one link for each address, with the room
 * code repeated on a last line of its own.
 */
#include "class/host/signed_console.h"

namespace zerath::classroom {

std::vector<std::string> joinLines(const std::vector<std::string>& addresses,
                                   const std::string& roomCode) {
  std::vector<std::string> lines;
  // Without addresses the warning takes the place of the links, but the room code still follows.
  if (addresses.empty()) {
    lines = {"zerath-class: this machine has no network address besides its own loopback;",
             "participants cannot join until it is connected to their network."};
  } else {
    lines = {"Participants join at:"};
    for (const std::string& a : addresses) lines.push_back("  " + a + "?room=" + roomCode);
  }
  lines.push_back("Room code: " + roomCode);
  return lines;
}

}  // namespace zerath::classroom
