#pragma once
// Everything the simulation touches outside itself.  Each binary (the
// window program, the headless tool, a test) builds one of these.
#include "core/raster.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/observer.h"
#include "platform/results_files.h"
#include "platform/session_store.h"
#include "platform/speaker.h"

namespace zerath {

struct Platform {
  Raster& raster;
  Display& display;
  Keyboard& keyboard;
  Clock& clock;
  Speaker& speaker;
  Console& console;
  Observer& observer;
  SessionStore& store = SessionStore::none();
  ResultsFiles& files = ResultsFiles::none();
};

// Thrown to end the program with an exit status; caught by runProgram.
// `how` names the ending for the trace ("quit", "usage", "no_graphics", ...).
struct ProgramExit {
  int status;
  std::string how;
};

}  // namespace zerath
