// zerath-class: the zerath window program for a room of observers, with a
// web server where each participant answers the tests on their own phone.
#include <string>
#include <vector>

#include "class/host/class_session.h"
#include "core/raster.h"
#include "platform/observer.h"
#include "platform/platform.h"
#include "platform/posix/options_file.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/quit_signal.h"
#include "platform/posix/real_clock.h"
#include "platform/sdl/sdl_host.h"
#include "shell/options.h"

int main(int argc, char** argv) {
  using namespace zerath;
  using namespace zerath::classroom;
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  PosixConsole console;
  ClassOptions options;
  std::string why;
  if (!parseClassOptions(words, options, why)) {
    console.writeLine("zerath-class: " + why);
    console.write(kClassUsage);
    return 2;
  }
  // The preferred options of the settings file, before the command line's.
  if (const std::string path = optionsFilePath(); !path.empty()) {
    std::vector<std::string> fileWords;
    bool fileValid = false;
    if (!readOptionsFile(path, fileWords, why))
      console.writeLine("zerath-class: the settings file " + path + " cannot be read (" + why +
                        "); it is left out.");
    else if (options.programWords = preferredThenGiven(fileWords, options.programWords, fileValid);
             !fileValid)
      console.writeLine("zerath-class: the settings file " + path +
                        " holds options that are not valid; it is left out.");
  }
  installQuitSignals();
  Raster raster;
  SdlHost host(raster);
  RealClock clock(std::nullopt);
  Observer observer;
  Platform platform{raster, host, host, clock, host, console, observer};
  SessionHooks hooks;
  // The participants fetch their results while the trainer reads the console.
  // A signal's quit ends at once.
  hooks.afterStore = [&console] {
    if (quitSignalled()) return;
    console.write("The participants can download their results now; press Enter to end. ");
    console.readLine();
  };
  return runClassSession(platform, options, hooks);
}
