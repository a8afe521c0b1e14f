// The program's figures in one run, on this machine:
//   - the duration of the calibration and the delays it found;
//   - real seconds per simulated second of a 30 s training run with real
//     waits, at the lowest rate (0.1/s) and at the highest (100/s);
//   - the cost of one engine tick at the heaviest load, as a fraction of its
//     10 ms, without presenting the frame and with presenting it (through the
//     SDL window when a display is there, else the palette conversion that
//     every presentation does);
//   - the most shower meteors alive at once in a 10-minute training run at
//     a mean interval of 1 tick, the highest rate (the pool holds 2000);
//   - the memory the program holds.
//
//   build/bench/figures_bench [OPTION...]     (about 75 seconds)
//
// The options are the program's own (-v 10 -pt 5 -r 1 is the heaviest
// load: slow, long-lived meteors with long trails).
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "display/stars.h"
#include "engine/frame_engine.h"
#include "engine/world.h"
#include "meteors/radiant.h"
#include "platform/headless/memory_devices.h"
#include "platform/headless/virtual_clock.h"
#include "platform/real_clock.h"
#include "shell/options.h"
#include "tick_count_keyboard.h"
#ifdef ZERATH_FIGURES_WITH_SDL
#include "platform/sdl/sdl_host.h"
#endif

namespace zerath {
namespace {

using Seconds = std::chrono::duration<double>;

double now() { return Seconds(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Presents the raster as the window does, without a window: the palette
// applied to every pixel.
class ConvertingDisplay : public MemoryDisplay {
 public:
  explicit ConvertingDisplay(Raster& raster) : raster_(raster) {}
  void present() override {
    raster_.toRgb(rgb_);
    ++presents;
  }

 private:
  Raster& raster_;
  std::vector<uint8_t> rgb_;
};

// The settings of every figure, from the command line.
Options settings;

// Counts the shower meteors alive, from the creations and removals the
// engine reports, and keeps the most there were at once.
class LiveShowerMeteors : public Observer {
 public:
  int live = 0, peak = 0;
  void event(const char* name, int32_t, int32_t, std::initializer_list<TraceField> fields) override {
    bool create = std::strcmp(name, "create") == 0;
    if (!create && std::strcmp(name, "remove") != 0) return;
    if (std::get<std::string>(fields.begin()->value) != "shower") return;
    live += create ? 1 : -1;
    peak = std::max(peak, live);
  }
};

// The program's state on the given raster, clock and display.
struct Sky {
  Sky(Raster& raster, Clock& clock, Display& display)
      : raster(raster), platform{raster, display, keyboard, clock, speaker, console, observer} {}
  Raster& raster;
  TickCountKeyboard keyboard;
  SilentSpeaker speaker;
  StringConsole console;
  LiveShowerMeteors observer;
  Platform platform;
  std::unique_ptr<World> world = std::make_unique<World>(platform);

  // The start-up of the program up to its first tick.
  void startUp() {
    World& w = *world;
    w.random.reseed(42);
    w.options = settings;
    deriveRadiantGeometry(w.options, w.geometry);
    generateStars(w.stars, w.options.num_stars, w.random, raster);
    startupSchedule(w);
    w.calibrationT0 = platform.clock.monotonicMicros();
  }
  double calibrate() {
    double start = now();
    while (world->currentTick != 0 || world->calibrationPhase != 0) engineTick(*world);
    return now() - start;
  }
  // Real seconds of a training run of the given simulated seconds.
  double trainingRun(double meanInterval, int simulatedSeconds) {
    World& w = *world;
    w.activity = 1;
    w.meanInterval = meanInterval;
    keyboard.endAfterPolls(simulatedSeconds * 100 / w.options.speed);
    double start = now();
    startRun(w);
    while (w.currentTick != 0) engineTick(w);
    return now() - start;
  }
};

// Microseconds per tick of a training run at mean interval 1 in its steady
// state, on the virtual clock (no waits), averaged over the given number
// of ticks; the display presents the raster the sky is drawn on.
double tickMicros(Raster& raster, Display& display, int ticks) {
  VirtualClock clock;
  Sky sky(raster, clock, display);
  sky.startUp();
  sky.calibrate();
  World& w = *sky.world;
  w.activity = 1;
  w.meanInterval = 1;
  sky.keyboard.endAfterPolls(INT_MAX);
  startRun(w);
  for (int i = 0; i < 1000; ++i) engineTick(w);  // the sky fills up
  double start = now();
  for (int i = 0; i < ticks; ++i) engineTick(w);
  return (now() - start) / ticks * 1e6;
}

std::string procStatus(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return line.substr(line.find(':') + 1);
  return " ?";
}

int peakLiveShowerMeteors() {
  Raster raster;
  MemoryDisplay none;
  VirtualClock clock;
  Sky sky(raster, clock, none);
  sky.startUp();
  sky.calibrate();
  sky.observer.peak = 0;
  World& w = *sky.world;
  w.activity = 1;
  w.meanInterval = 1;
  sky.keyboard.endAfterPolls(60000 / w.options.speed);
  startRun(w);
  while (w.currentTick != 0) engineTick(w);
  return sky.observer.peak;
}

void realTimeFigures() {
  RealClock clock;
  Raster raster;
  MemoryDisplay display;
  Sky sky(raster, clock, display);
  sky.startUp();
  double calibration = sky.calibrate();
  const World& w = *sky.world;
  std::printf("calibration: %.2f s real for 40 simulated s (idle delay %d, loaded delay %d, in 0.1 ms)\n",
              calibration, w.idleDelay, w.loadedDelay);
  for (int16_t interval : {int16_t{1000}, int16_t{1}}) {
    constexpr int kSeconds = 30;
    double real = sky.trainingRun(interval, kSeconds);
    std::printf("real s per simulated s at %5.1f meteors/s (mean interval %4d): %.5f  (%+.3f %%)\n",
                100.0 / (interval * w.options.speed), interval, real / kSeconds, (real / kSeconds - 1) * 100);
  }
}

// Presenting costs far more than a bare tick, so fewer ticks are measured.
constexpr int kBareTicks = 20000;
constexpr int kPresentedTicks = 3000;

void tickFigures() {
  Raster bareRaster;
  MemoryDisplay none;
  double bare = tickMicros(bareRaster, none, kBareTicks);
  std::printf("one tick at the heaviest load, not presented: %7.1f us = %5.2f %% of 10 ms\n", bare,
              bare / 100);
#ifdef ZERATH_FIGURES_WITH_SDL
  {
    Raster raster;
    SdlHost host(raster);
    std::string why;
    if (host.open(why)) {
      double micros = tickMicros(raster, host, kPresentedTicks);
      host.close();
      std::printf("one tick at the heaviest load, presented in the SDL window: %7.1f us = %5.2f %% of 10 ms\n",
                  micros, micros / 100);
      return;
    }
    std::printf("(no display for the SDL window: %s)\n", why.c_str());
  }
#endif
  Raster raster;
  ConvertingDisplay converting(raster);
  double withConversion = tickMicros(raster, converting, kPresentedTicks);
  std::printf("one tick at the heaviest load, palette conversion of every frame: %7.1f us = %5.2f %% of 10 ms\n",
              withConversion, withConversion / 100);
}

}  // namespace
}  // namespace zerath

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (zerath::parseOptionWords(words, zerath::settings) != zerath::ParseOutcome::Valid) {
    std::fprintf(stderr, "usage: figures_bench [the program's options]\n");
    return 2;
  }
  std::printf("zerath figures (the program's options:");
  for (const std::string& word : words) std::printf(" %s", word.c_str());
  std::printf(words.empty() ? " none)\n" : ")\n");
  zerath::realTimeFigures();
  zerath::tickFigures();
  std::printf("most shower meteors alive at once in a 10-minute training run at a mean interval of 1 tick: %d of "
              "2000\n",
              zerath::peakLiveShowerMeteors());
  std::printf("memory held: resident%s, peak%s; one program state %zu bytes\n",
              zerath::procStatus("VmRSS").c_str(), zerath::procStatus("VmHWM").c_str(),
              sizeof(zerath::World));
  return 0;
}
