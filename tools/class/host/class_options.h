#pragma once
// The command line of zerath-class: its own options first, the rest for
// the program as zerath takes them.
#include <optional>
#include <string>
#include <vector>

#include "class/room/public_address.h"

namespace zerath::classroom {

struct ClassOptions {
  int port = 8080;
  std::string folder;  // "" for the default name
  std::string trainer = "trainer";
  std::optional<std::string> rebuild;
  std::string site;  // --site: the folder of the program's page
  std::optional<PublicAddress> publicAddress;
  std::string trustedProxy;
  bool help = false;
  std::vector<std::string> programWords;
};

// false with the reason for a word of its own it cannot take.
bool parseClassOptions(const std::vector<std::string>& words, ClassOptions& options,
                       std::string& why);
extern const char* const kClassUsage;

}  // namespace zerath::classroom
