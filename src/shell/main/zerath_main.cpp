// The zerath program on the real machine: an SDL window, the system clock
// and the terminal.
//
// For tests only: when the environment variable ZERATH_SEED holds a decimal
// number (0 to 2^64-1), the random generator is seeded with it instead of
// the clock, so that the window shows the same sky as
// `zerath-headless --seed N`.  A value that is not such a number is refused
// (exit status 2).
//
// Words of its own, besides the program's options:
//   --version               the version, and the end
//   --save-options OPTIONS  checks the options as the command line does and
//                           keeps them in the settings file, which every
//                           start reads before the command line
//   --wait-at-end           (the menu entry's) keeps the terminal open after
//                           the end, until a key or a minute has passed, so
//                           that what was said there can be read
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/raster.h"
#include "display/icon.h"
#include "platform/observer.h"
#include "platform/platform.h"
#include "platform/posix/files.h"
#include "platform/posix/huge_page.h"
#include "platform/posix/options_file.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_results_files.h"
#include "platform/posix/quit_signal.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/xdg_session_store.h"
#include "platform/sdl/sdl_host.h"
#include "shell/main/seed_text.h"
#include "shell/options.h"
#include "shell/program.h"

namespace {

using zerath::Console;

// The size of the window's icon; the window manager scales it for the
// task bar and the window's title.
constexpr int kWindowIconSize = 64;
// How long the menu entry's terminal stays open when no key is pressed.
constexpr int kWaitAtEndMillis = 60'000;

// A console that writes its notes at the first clear, and again after every
// clear that wipes a terminal, so that a word said before the program starts
// stays in sight (and a log holds it once).
class NotedConsole : public Console {
 public:
  NotedConsole(Console& inner, std::vector<std::string> notes)
      : inner_(inner), notes_(std::move(notes)), reprint_(isatty(STDOUT_FILENO) != 0) {}
  void clear() override {
    inner_.clear();
    if (written_ && !reprint_) return;
    for (const std::string& note : notes_) inner_.writeLine(note);
    written_ = true;
  }
  void write(std::string_view text) override { inner_.write(text); }
  std::optional<std::string> readLine() override { return inner_.readLine(); }
  void discardTypeAhead() override { inner_.discardTypeAhead(); }
  void waitKey() override { inner_.waitKey(); }

 private:
  Console& inner_;
  std::vector<std::string> notes_;
  bool reprint_;
  bool written_ = false;
};

// zerath --save-options OPTIONS: the options checked, then kept.
int saveOptions(const std::vector<std::string>& words) {
  zerath::Options check;
  if (zerath::parseOptionWords(words, check) != zerath::ParseOutcome::Valid) {
    std::fprintf(stderr,
                 "zerath: not saved: these are not valid options (zerath -help lists them)\n");
    return 2;
  }
  const std::string path = zerath::optionsFilePath();
  std::string why = "no home folder and no XDG_CONFIG_HOME";
  if (path.empty() || !zerath::writeOptionsFile(path, words, why)) {
    std::fprintf(stderr, "zerath: cannot write %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  std::printf("The options were saved in %s.\n", path.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The settings file's options before the command line's; a file that cannot
// be read or holds no valid options is left out, and a note says so.
std::vector<std::string> withSettingsFile(const std::vector<std::string>& args,
                                          std::vector<std::string>& notes) {
  const std::string path = zerath::optionsFilePath();
  if (path.empty()) return args;
  std::vector<std::string> fileWords;
  std::string why;
  if (!zerath::readOptionsFile(path, fileWords, why)) {
    notes.push_back("The settings file " + path + " cannot be read (" + why + "); it is left out.");
    return args;
  }
  bool fileValid = false;
  std::vector<std::string> words = zerath::preferredThenGiven(fileWords, args, fileValid);
  if (!fileValid)
    notes.push_back("The settings file " + path +
                    " holds options that are not valid; it is left out (zerath --save-options "
                    "replaces it).");
  return words;
}

// The menu entry's terminal closes when the program ends: what was said
// there last (where the results went) stays until a key or a minute.
void holdTerminal(zerath::PosixConsole& console) {
  console.discardTypeAhead();
  console.write("\nPress a key to close this window. ");
  console.waitKeyFor(kWaitAtEndMillis);
  console.write("\n");
}

// The display went away under the window (a log-out, the X server ended):
// no key will come and no question can be asked.  As at a hang-up, the
// block goes to the default results file (and to standard output), and
// standard error says where; then the program ends with status 0.
[[noreturn]] void storeOnDisplayLoss(zerath::XdgSessionStore& store) {
  const zerath::XdgSessionStore::KeptStored stored = store.storeKept();
  std::string said = "zerath: the connection to the display was lost.\n";
  for (const std::string& refusal : stored.refusals)
    said += "Cannot write the results to " + refusal + "\n";
  if (!stored.block.empty()) {
    std::string ignored;
    zerath::writeToStandardOutput(stored.block, ignored);
    said += stored.file.empty()
                ? "The results cannot be stored now; they are kept for the next start.\n"
                : "The results were appended to " + stored.file + ".\n";
  }
  std::string ignored;
  zerath::writeToStandardError(said, ignored);
  _exit(!stored.block.empty() && stored.file.empty() ? 1 : 0);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zerath;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("zerath %s\n", ZERATH_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (!args.empty() && args[0] == "--save-options")
    return saveOptions(std::vector<std::string>(args.begin() + 1, args.end()));
  const bool waitAtEnd = !args.empty() && args[0] == "--wait-at-end";
  if (waitAtEnd) args.erase(args.begin());
  std::optional<uint64_t> seed;
  if (const char* text = std::getenv("ZERATH_SEED")) {
    uint64_t value = 0;
    if (!parseSeedText(text, value)) {
      std::fprintf(stderr, "zerath: ZERATH_SEED wants a decimal number from 0 to %llu\n",
                   static_cast<unsigned long long>(UINT64_MAX));
      return 2;
    }
    seed = value;
  }
  installQuitSignals();
  InHugePage<Raster> rasterPage;
  Raster& raster = *rasterPage;
  SdlHost host(raster);
  host.setIcon(kWindowIconSize, icon::drawIcon(kWindowIconSize));
  RealClock clock(seed);
  std::vector<std::string> notes;
  args = withSettingsFile(args, notes);
  PosixConsole terminal;
  NotedConsole console(terminal, notes);
  Observer observer;
  XdgSessionStore store(Journaling::On);
  PosixResultsFiles files;
  host.onDisplayLost([&store] { storeOnDisplayLoss(store); });
  host.onFrameInterval([&clock](int64_t micros) { clock.setFrameInterval(micros); });
  Platform platform{raster, host, host, clock, host, console, observer, store, files};
  const int status = runProgram(platform, args);
  if (waitAtEnd && terminal.showsText()) holdTerminal(terminal);
  return status;
}
