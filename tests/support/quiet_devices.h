#pragma once
// The devices that a test or a bench has no business with: a raster that no
// window shows, a display that presents nowhere, no sound, a console in
// memory.  platformWith() joins them with what the test brings: its keys, its
// clock, its observer, and a store and results files where it writes them.
#include <cstdint>

#include "core/raster.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/memory_devices.h"
#include "platform/platform.h"

namespace zerath::test_support {

// Where the tests' virtual clocks start: 21:00 on 22 December 2026.
inline constexpr int64_t kEveningMicros = int64_t{21} * 3600 * 1000000;
inline constexpr Date kTestDate{2026, 12, 22};

struct QuietDevices {
  Raster raster;
  HeadlessDisplay display;
  SilentSpeaker speaker;
  StringConsole console;

  Platform platformWith(Keyboard& keyboard, Clock& clock, Observer& observer,
                        SessionStore& store = SessionStore::none(),
                        ResultsFiles& files = ResultsFiles::none()) {
    return Platform{raster, display, keyboard, clock, speaker, console, observer, store, files};
  }
};

}  // namespace zerath::test_support
