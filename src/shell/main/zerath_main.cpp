// The zerath program on the real machine: an SDL window, the system clock
// and the terminal.
//
// For tests only: when the environment variable ZERATH_SEED holds a decimal
// number (0 to 2^64-1), the random generator is seeded with it instead of
// the clock, so that the window shows the same sky as
// `zerath-headless --seed N`.  A value that is not such a number is refused
// (exit status 2).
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
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_results_files.h"
#include "platform/posix/quit_signal.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/xdg_session_store.h"
#include "platform/sdl/sdl_host.h"
#include "shell/main/seed_text.h"
#include "shell/program.h"

namespace {
// The size of the window's icon; the window manager scales it for the
// task bar and the window's title.
constexpr int kWindowIconSize = 64;
}  // namespace

int main(int argc, char** argv) {
  using namespace zerath;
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
  Raster raster;
  SdlHost host(raster);
  host.setIcon(kWindowIconSize, icon::drawIcon(kWindowIconSize));
  RealClock clock(seed);
  PosixConsole console;
  Observer observer;
  XdgSessionStore store(true);
  PosixResultsFiles files;
  Platform platform{raster, host, host, clock, host, console, observer, store, files};
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return runProgram(platform, args);
}
