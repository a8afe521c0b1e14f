#include "headless_run.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "platform/headless/headless_display.h"
#include "platform/headless/headless_observer.h"
#include "platform/headless/json_trace.h"
#include "platform/headless/memory_devices.h"
#include "platform/headless/scripted_keyboard.h"
#include "platform/headless/virtual_clock.h"
#include "platform/headless/watchdog.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_results_files.h"
#include "platform/posix/quit_signal.h"
#include "platform/posix/real_clock.h"
#include "platform/posix/xdg_session_store.h"
#include "shell/program.h"

namespace zerath {
namespace {

constexpr int kStatusTimeout = 3;
constexpr int kStatusShotMissing = 4;
constexpr int kStatusToolFailure = 1;

int64_t microsOfDay(const TimeOfDay& t) {
  return ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000000 +
         int64_t{t.hundredth} * 10000;
}

// The program's clock: the real one (with a fixed seed when asked) or a
// virtual one that starts at the real or the given date and time.  The real
// clock itself holds the seed, so a seeded real-time run keeps the clock's
// own tick pacing.
struct ClockChoice {
  explicit ClockChoice(const ToolOptions& options)
      : real(options.realTime ? options.seed : std::nullopt) {
    if (options.realTime) return;
    const Moment now = real.localMoment();
    int64_t start = options.timeOfDayMicros.value_or(microsOfDay(now.time));
    Date date = options.date.value_or(now.date);
    uint64_t seed = options.seed.value_or(real.randomSeed());
    virtualClock = std::make_unique<VirtualClock>(start, date, seed);
  }
  RealClock real;
  std::unique_ptr<VirtualClock> virtualClock;
  Clock& clock() { return virtualClock ? static_cast<Clock&>(*virtualClock) : real; }
};

void warn(const std::string& line) { std::fprintf(stderr, "zerath-headless: %s\n", line.c_str()); }

// runProgram handles every ending itself; anything that still escapes it
// is a fault of the program, reported rather than crashing the tool.
int runGuarded(Platform& platform, const std::vector<std::string>& args) {
  try {
    return runProgram(platform, args);
  } catch (const ProgramExit& e) {
    return e.status;
  } catch (const QuitRequest&) {
    warn("error: a quit request escaped the program");
  } catch (const std::exception& e) {
    warn(std::string("error: the program failed: ") + e.what());
  } catch (...) {
    warn("error: the program failed with an unknown exception");
  }
  return kStatusToolFailure;
}

}  // namespace

int runHeadless(const ToolOptions& options) {
  TraceFile trace;
  std::string why;
  if (!options.traceFile.empty() && !trace.open(options.traceFile, why)) {
    warn(why);
    return 2;
  }
  installQuitSignals();
  ClockChoice clocks(options);

  Raster raster;
  ShotPlan shots(raster, options.waitShots, options.tickShots, options.finalShot);
  HeadlessDisplay display(options.noGraphics ? "graphics disabled by --no-graphics" : "",
                          [&shots] { shots.finalScreen(); });
  ScriptedKeyboard keyboard(clocks.clock(), options.keys.keys, options.keys.trailingHoldMicros);
  keyboard.setBeforeWait([&] {
    display.present();
    shots.beforeWait();
  });
  keyboard.setQuitCheck(quitSignalled);
  keyboard.setNobodyToAskCheck(nobodyToAskSignalled);
  SilentSpeaker speaker;
  PosixConsole console;
  HeadlessObserver observer(trace, shots);
  XdgSessionStore store(options.journal ? Journaling::On : Journaling::Off);
  PosixResultsFiles files;
  Platform platform{raster,  display,  keyboard, clocks.clock(), speaker,
                    console, observer, store,    files};

  double timeout = options.timeoutSeconds;
  Watchdog watchdog(timeout, [&trace, timeout] {
    trace.flush();
    std::fprintf(stderr, "zerath-headless: timed out after %g real seconds\n", timeout);
    std::fflush(stderr);
    _exit(kStatusTimeout);
  });
  int status = runGuarded(platform, options.programArgs);
  watchdog.stop();

  // The program ended with the surface still open: its screen as it was.
  if (display.isOpen()) shots.finalScreen();
  std::vector<std::string> problems = shots.problems();
  if (!trace.close(why)) problems.push_back(why);
  for (const auto& line : problems) warn("warning: " + line);
  if (status == 0 && !problems.empty()) status = kStatusShotMissing;
  return status;
}

}  // namespace zerath
