// The zerath program on the real machine: an SDL window, the system clock
// and the terminal.
#include <string>
#include <vector>

#include "platform/observer.h"
#include "platform/platform.h"
#include "platform/posix_console.h"
#include "platform/quit_signal.h"
#include "platform/raster.h"
#include "platform/real_clock.h"
#include "platform/sdl/sdl_host.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  using namespace zerath;
  installQuitSignals();
  Raster raster;
  SdlHost host(raster);
  RealClock clock;
  PosixConsole console;
  Observer observer;
  Platform platform{raster, host, host, clock, host, console, observer};
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return runProgram(platform, args);
}
