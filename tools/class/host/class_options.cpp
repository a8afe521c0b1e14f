/*
 * Walks the command line once, left to right, and splits it in two. A word of the class's own
 * takes the word after it as its value, which is checked and stored in ClassOptions, while every
 * other word goes in its order to programWords for the program. The first mistake ends the walk
 * with a reason in why.
 */
#include "class/host/class_options.h"

#include "class/room/names.h"
#include "shell/options.h"

namespace zerath::classroom {

// runClassSession prints this for --help. The defaults it names for the port and the trainer are
// set in ClassOptions, so change both together.
const char* const kClassUsage =
    "usage: zerath-class [--port N] [--folder DIR] [--trainer NAME] [--site DIR]\n"
    "                    [--public-url URL] [--trusted-proxy ADDR] [zerath options]\n"
    "       zerath-class --rebuild FOLDER\n"
    "The window program of zerath with a web server for a room of participants,\n"
    "who answer the tests on their phones at the addresses it shows.\n"
    "  --port N        the server's port (default 8080)\n"
    "  --folder DIR    the session folder (default zerath-class-YYYY-MM-DD-HHMM)\n"
    "  --trainer NAME  the name of the trainer's own answers (default trainer)\n"
    "  --rebuild DIR   make the results files of a session from its journal\n"
    "  --site DIR      the folder of the program's page, served at /sky/ for\n"
    "                  participants at home (default: the installed one)\n"
    "  --public-url URL  the address participants reach through a reverse proxy\n"
    "                  (https://NAME[:PORT]): printed, in the QR code, and taken\n"
    "                  as the requests' Host and Origin\n"
    "  --trusted-proxy ADDR  the proxy's IPv4 address: from it alone the last\n"
    "                  entry of X-Forwarded-For is the participant's address\n"
    "  --help          show this text\n"
    "The options of zerath follow, as zerath(6) describes them.\n";

// On false, options keeps what was read before the bad word, so use it only after true. When an
// option is given twice, the later value wins.
bool parseClassOptions(const std::vector<std::string>& words, ClassOptions& options,
                       std::string& why) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // The match is on the whole word: "--port=80" is not one of these and goes to the program's
    // words.
    const bool own = w == "--port" || w == "--folder" || w == "--trainer" || w == "--rebuild" ||
                     w == "--site" || w == "--public-url" || w == "--trusted-proxy";
    // Takes no value, and the walk goes on, so a mistake later in the line still returns false.
    if (w == "--help") {
      options.help = true;
      continue;
    }
    if (!own) {
      options.programWords.push_back(w);
      continue;
    }
    if (i + 1 >= words.size()) {
      why = w + " wants a value";
      return false;
    }
    // Steps past the value so that it is not read as an option: "--folder --help" names a folder
    // "--help" and leaves help false.
    const std::string& value = words[++i];
    if (w == "--port") {
      long port = 0;
      // The range is checked while the number is still a long, before it is narrowed to int; 0 and
      // 65536 are both refused.
      if (!parseIntegerWord(value, port) || port < 1 || port > 65535) {
        why = "--port wants a number from 1 to 65535";
        return false;
      }
      options.port = static_cast<int>(port);
    } else if (w == "--folder") {
      if (value.empty()) {
        why = "--folder wants a folder name";
        return false;
      }
      options.folder = value;
    } else if (w == "--trainer") {
      std::optional<std::string> name = cleanName(value);
      if (!name) {
        why = "--trainer wants a name of 1 to 24 printable characters";
        return false;
      }
      options.trainer = *name;
    } else if (w == "--site") {
      if (value.empty()) {
        why = "--site wants a folder name";
        return false;
      }
      options.site = value;
    } else if (w == "--public-url") {
      options.publicAddress = parsePublicUrl(value, why);
      if (!options.publicAddress) return false;
    } else if (w == "--trusted-proxy") {
      if (!isIpv4(value)) {
        why = "--trusted-proxy wants the proxy's IPv4 address (such as 127.0.0.1)";
        return false;
      }
      options.trustedProxy = value;
    } else {
      // Only --rebuild is left here; a word added to the test for own words needs its own branch
      // above, or its value would land in rebuild.
      options.rebuild = value;
    }
  }
  return true;
}

}  // namespace zerath::classroom
