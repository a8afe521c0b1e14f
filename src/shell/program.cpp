#include "shell/program.h"

#include <memory>
#include <optional>

#include "activities/activities.h"
#include "activities/results_log.h"
#include "display/palette.h"
#include "display/screens.h"
#include "display/stars.h"
#include "engine/frame_engine.h"
#include "engine/world.h"
#include "meteors/radiant.h"
#include "shell/options.h"

namespace zerath {

namespace {

constexpr const char* kNoGraphics = "Cannot initialize correct graphics mode! Sorry...";
constexpr const char* kInternalError = "An internal error occured! Sorry ...";

void traceStart(World& world, uint64_t seed) {
  const Options& o = world.options;
  const RadiantGeometry& g = world.geometry;
  world.trace("start", {{"radx", o.radx},
                        {"rady", o.rady},
                        {"speed", int{o.speed}},
                        {"num_stars", int{o.num_stars}},
                        {"r", o.r},
                        {"v", int{o.v}},
                        {"dur", o.dur},
                        {"show_clock", o.show_clock},
                        {"beep", o.beep},
                        {"angle_min", g.angle_min},
                        {"angle_max", g.angle_max},
                        {"dist_min", g.dist_min},
                        {"dist_max", g.dist_max},
                        {"seed", std::to_string(seed)}});
}

// Reads the command line; a bad one shows the usage text and ends the program.
void readCommandLine(World& world, const std::vector<std::string>& args) {
  Platform& p = world.platform;
  ParseOutcome outcome = parseOptionWords(args, world.options);
  if (outcome != ParseOutcome::Valid) {
    showScreen(Screen::Usage, p.raster, p.console);
    // "-help" is a question answered; anything else is a mistake.
    throw ProgramExit{outcome == ParseOutcome::Help ? 0 : 2, "usage"};
  }
  deriveRadiantGeometry(world.options, world.geometry);
}

void openGraphics(World& world) {
  Platform& p = world.platform;
  std::string why;
  if (p.display.open(why)) return;
  p.display.close();
  p.console.writeLine(kNoGraphics);
  p.console.writeLine("(" + why + "; zerath-headless runs without a display)");
  throw ProgramExit{1, "no_graphics"};
}

// The results of earlier sessions that ended without storing them (killed,
// crashed, a power cut) go to the default results file, and the console
// says so before the welcome screen.
void storeEarlierSessions(Console& console, SessionStore& store) {
  constexpr const char* kEarlier = "The results of an earlier session that did not end normally ";
  for (const EarlierSession& s : store.storeEarlierSessions()) {
    if (s.stored)
      console.writeLine(kEarlier + ("were appended to " + s.file + "."));
    else
      console.writeLine(kEarlier + ("cannot be stored" + (s.file.empty() ? "" : " in " + s.file) +
                                    " (" + s.why + "); they are kept for the next start."));
  }
}

// Said before the window opens, one line each, where the store cannot work
// as it should: the user learns it now rather than when the results are lost.
void warnOfFolders(Console& console, SessionStore& store) {
  auto cannot = [](const char* what, const FolderTrouble& t) {
    return std::string(what) + (t.folder.empty() ? "" : " " + t.folder) + " cannot be written (" +
           t.why + "): ";
  };
  if (const std::optional<FolderTrouble> t = store.journalFolderTrouble())
    console.writeLine(cannot("The journal folder", *t) +
                      "estimates are not kept on disk until the results are stored.");
  if (const std::optional<FolderTrouble> t = store.resultsFolderTrouble())
    console.writeLine(cannot("The default results folder", *t) +
                      "where no file can be named, the results go to zerath-results.txt in the "
                      "working folder.");
}

void startUp(World& world, const std::vector<std::string>& args) {
  Platform& p = world.platform;
  p.console.clear();
  readCommandLine(world, args);
  p.console.clear();
  storeEarlierSessions(p.console, p.store);
  warnOfFolders(p.console, p.store);
  uint64_t seed = p.clock.randomSeed();
  world.random.reseed(seed);
  traceStart(world, seed);
  openGraphics(world);
  showScreen(Screen::Welcome, p.raster, p.console);
  sayScreen(Screen::Welcome, p.display);
  if (world.audience) world.audience->welcomeShown(world.options);
  waitForKey(p.keyboard);
  p.raster.clearViewPort();
  loadGreyPalette(p.raster);
  world.currentTick = 0;
  startupSchedule(world);  // empties the pools too
  world.sky_flash = false;
  world.starState = world.random.state();
  if (world.options.num_stars > 0)
    generateStars(world.stars, world.options.num_stars, world.random, p.raster);
  world.calibrationPhase = CalibrationPhase::IdleMeasurement;
  world.tickDelay = 0;
  world.testCount = 0;
  const Moment start = p.clock.localMoment();
  world.startTime = start.time;
  world.startDate = start.date;
  world.calibrationT0 = p.clock.monotonicMicros();
}

// Text mode again; the results recorded so far are saved (without asking
// for a name when nobody is there to answer).
[[noreturn]] void quitPath(World& world, int status, const char* how, bool nobodyToAsk = false) {
  world.platform.speaker.toneOff();
  world.platform.display.close();
  // Only complete results count: a test whose estimate was not accepted is
  // left out, and with nothing complete no file name is asked for.
  const std::optional<int> taken =
      world.audience ? world.audience->storeResults() : std::optional<int>();
  if (taken) {
    if (*taken != 0) status = *taken;
  } else if (completeResultCount(world) > 0) {
    int saved = writeResultsLog(world, nobodyToAsk);
    if (saved != 0) status = saved;
  }
  throw ProgramExit{status, how};
}

void dispatch(World& world) {
  switch (world.activity) {
    // Reached with the menu only after its key '2'.
    case Activity::Menu: startSingleTest(world); break;
    case Activity::Training: trainingDialogue(world); break;
    case Activity::SingleTest: singleTestEstimate(world); break;
    case Activity::ContinuousRun: continuousEstimates(world); break;
    case Activity::ContinuousSetup: continuousSetup(world); break;
  }
}

// One pass of the main loop when no run is in progress: the menu when it is
// due, the dialogue of the activity, and the start of the run that follows.
// When a dialogue leads back to the menu, the menu comes in the same pass.
void serveDialogues(World& world) {
  for (;;) {
    if (world.activity == Activity::Menu && showMenu(world) == MenuChoice::Quit)
      quitPath(world, 0, "quit");
    dispatch(world);
    if (world.activity != Activity::Menu) {
      startRun(world);
      return;
    }
  }
}

void mainLoop(World& world) {
  for (;;) {
    if (world.runInProgress())
      engineTick(world);
    else
      serveDialogues(world);
  }
}

// Start-up and the main loop; every ending arrives here as a ProgramExit.
ProgramExit runToTheEnd(World& world, const std::vector<std::string>& args) {
  try {
    try {
      startUp(world, args);
      mainLoop(world);
    } catch (const QuitRequest& request) {
      // A closed window or a signal: the same way out as the menu's quit.
      quitPath(world, 0, "quit_request", request.nobodyToAsk);
    } catch (const InternalError&) {
      world.platform.speaker.toneOff();
      world.platform.display.close();
      world.platform.console.writeLine(kInternalError);
      quitPath(world, 1, "internal_error");
    }
  } catch (const ProgramExit& exit) {
    return exit;
  }
  return ProgramExit{0, "quit"};
}

}  // namespace

int runProgram(Platform& platform, const std::vector<std::string>& args, Audience* audience) {
  auto world = std::make_unique<World>(platform);
  world->audience = audience;
  ProgramExit exit = runToTheEnd(*world, args);
  platform.speaker.toneOff();
  platform.display.close();
  world->trace("end", {{"how", exit.how}, {"status", exit.status}});
  return exit.status;
}

}  // namespace zerath
