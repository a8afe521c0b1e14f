// The zerath program in the browser: the page's canvas, keyboard, clock and
// console (src/platform/web).  The words of the command line come from the
// page address (?args=); for tests, ?seed=N fixes the random seed as
// ZERATH_SEED does for the window.  Results files live in the browser's
// storage (src/platform/web/web_files.h); the program starts without
// waiting for it.  With ?follow=1 the page follows a class instead: no menu
// starts, and the page has the trainer's runs computed through the calls of
// follow_exports.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/raster.h"
#include "platform/platform.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_clock.h"
#include "platform/web/web_console.h"
#include "platform/web/web_files.h"
#include "platform/web/web_host.h"
#include "platform/web/web_observer.h"
#include "shell/main/seed_text.h"
#include "shell/program.h"

namespace {

int run(const std::vector<std::string>& args) {
  using namespace zerath;
  WebConsole console;
  std::optional<uint64_t> seed;
  if (const std::optional<std::string> text = page::seedText()) {
    uint64_t value = 0;
    if (!parseSeedText(*text, value)) {
      console.writeLine("zerath: ?seed= wants a decimal number from 0 to " +
                        std::to_string(UINT64_MAX));
      return 2;
    }
    seed = value;
  }
  Raster raster;
  WebHost host(raster);
  WebClock clock(seed);
  WebObserver observer;
  WebSessionStore journal;
  WebResultsFiles files;
  Platform platform{raster, host, host, clock, host, console, observer, journal, files};
  return runProgram(platform, args);
}

}  // namespace

int main(int argc, char** argv) {
  if (zerath::page::followRequested()) return 0;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = run(args);
  zerath::page::programEnded(status);
  return status;
}
