// The program's figures in one run, on this machine:
//   - the duration of the calibration and the delays it found;
//   - real seconds per simulated second of a 30 s training run with real
//     waits, at the lowest rate (0.1/s) and at the highest (100/s);
//   - the cost of one engine tick at the heaviest load, as a fraction of its
//     10 ms, without presenting the frame and presented (the picture
//     converted to colours where it was drawn into, as the page and a
//     headless screen present it), and presented at 1 meteor per second and
//     with no shower meteors at all; the cost of converting the whole
//     surface (a change of the palette, the sky's flash);
//   - the most shower meteors alive at once in a 10-minute training run at
//     a mean interval of 1 tick, the highest rate (the pool holds 2000);
//   - the memory the program holds.
//
//   build/bench/figures_bench [OPTION...]     (about 75 seconds)
//
// The options are the program's own (-v 10 -pt 5 -r 1 is the heaviest
// load: slow, long-lived meteors with long trails).
//
// With --presenting [SECONDS] only the real time a tick at the heaviest load
// takes in a real-time run (default 10 s each), without presenting and
// presented in the SDL window, in the window as it opens and at full
// screen, with the processor time of the tick's thread and of the whole
// process (the window's audio and the libraries' threads included):
// run it on displays of the sizes of interest, e.g. under
// `Xvfb -screen 0 3840x2160x24`.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/colour_frame.h"
#include "display/stars.h"
#include "engine/frame_engine.h"
#include "engine/world.h"
#include "meteors/radiant.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/memory_devices.h"
#include "platform/headless/virtual_clock.h"
#include "platform/posix/real_clock.h"
#include "shell/options.h"
#include "tick_count_keyboard.h"
#ifdef ZERATH_FIGURES_WITH_SDL
#include "platform/sdl/sdl_host.h"
#endif

namespace zerath {
namespace {

using Seconds = std::chrono::duration<double>;

double now() { return Seconds(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Presents the raster as the page does, without a page: the pixels drawn
// into converted to colours, every tick; the changed rectangles are taken
// as a paint would take them.
class ConvertingDisplay : public HeadlessDisplay {
 public:
  explicit ConvertingDisplay(Raster& raster) : raster_(raster) {}
  void present() override {
    frame_.update(raster_, changed_);
    changed_ = {};
    HeadlessDisplay::present();
  }

 private:
  Raster& raster_;
  ColourFrame frame_{ColourLayout::RgbaBytes};
  ColourFrame::Bands changed_{};
};

// The settings of every figure, from the command line.
Options settings;

// Counts the shower meteors alive, from the creations and removals the
// engine reports, and keeps the most there were at once.
class LiveShowerMeteors : public Observer {
 public:
  int live = 0, peak = 0;
  void event(const char* name, int32_t, int32_t,
             std::initializer_list<TraceField> fields) override {
    bool create = std::strcmp(name, "create") == 0;
    if (!create && std::strcmp(name, "remove") != 0) return;
    if (std::get<std::string>(fields.begin()->value) != "shower") return;
    live += create ? 1 : -1;
    peak = std::max(peak, live);
  }
};

// The program's state on the given raster, clock and display.
struct Sky {
  Sky(Raster& target, Clock& clock, Display& display)
      : raster(target), platform{target, display, keyboard, clock, speaker, console, observer} {}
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
    while (world->runInProgress()) engineTick(*world);
    return now() - start;
  }
  // Real seconds of a training run of the given simulated seconds.
  double trainingRun(double meanInterval, int simulatedSeconds) {
    World& w = *world;
    w.activity = Activity::Training;
    w.meanInterval = meanInterval;
    keyboard.endAfterPolls(simulatedSeconds * 100 / w.options.speed);
    double start = now();
    startRun(w);
    while (w.currentTick != 0) engineTick(w);
    return now() - start;
  }
};

// Microseconds per tick of a training run at the given mean interval (1,
// the default, is the heaviest load) in its steady state, on the virtual
// clock (no waits), the median of 9 blocks of the given number of ticks in
// all; the display presents the raster the sky is drawn on.
double tickMicros(Raster& raster, Display& display, int ticks, int16_t meanInterval = 1) {
  VirtualClock clock;
  Sky sky(raster, clock, display);
  sky.startUp();
  sky.calibrate();
  World& w = *sky.world;
  w.activity = Activity::Training;
  w.meanInterval = meanInterval;
  sky.keyboard.endAfterPolls(INT_MAX);
  startRun(w);
  for (int i = 0; i < 1000; ++i) engineTick(w);  // the sky fills up
  // The median of blocks of ticks: another process's burst on a shared
  // machine lengthens a few blocks, not the figure.
  constexpr int kBlocks = 9;
  std::vector<double> blocks;
  for (int b = 0; b < kBlocks; ++b) {
    const double start = now();
    for (int i = 0; i < ticks / kBlocks; ++i) engineTick(w);
    blocks.push_back((now() - start) / (ticks / kBlocks) * 1e6);
  }
  std::nth_element(blocks.begin(), blocks.begin() + kBlocks / 2, blocks.end());
  return blocks[kBlocks / 2];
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
  HeadlessDisplay none;
  VirtualClock clock;
  Sky sky(raster, clock, none);
  sky.startUp();
  sky.calibrate();
  sky.observer.peak = 0;
  World& w = *sky.world;
  w.activity = Activity::Training;
  w.meanInterval = 1;
  sky.keyboard.endAfterPolls(60000 / w.options.speed);
  startRun(w);
  while (w.currentTick != 0) engineTick(w);
  return sky.observer.peak;
}

void realTimeFigures() {
  RealClock clock;
  Raster raster;
  HeadlessDisplay display;
  Sky sky(raster, clock, display);
  sky.startUp();
  double calibration = sky.calibrate();
  const World& w = *sky.world;
  std::printf(
      "calibration: %.2f s real for 40 simulated s (idle delay %d, loaded delay %d, in 0.1 ms)\n",
      calibration, w.idleDelay, w.loadedDelay);
  for (int16_t interval : {int16_t{1000}, int16_t{1}}) {
    constexpr int kSeconds = 30;
    double real = sky.trainingRun(interval, kSeconds);
    std::printf("real s per simulated s at %5.1f meteors/s (mean interval %4d): %.5f  (%+.3f %%)\n",
                100.0 / (interval * w.options.speed), interval, real / kSeconds,
                (real / kSeconds - 1) * 100);
  }
}

constexpr int kTicks = 20000;

// Microseconds to convert the whole surface once, averaged.
double fullConversionMicros() {
  Raster raster;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) raster.putPixel(x, y, (x * 7 + y * 3) % kColours);
  std::vector<uint32_t> out;
  constexpr int kRounds = 2000;
  double start = now();
  for (int i = 0; i < kRounds; ++i) {
    raster.setRgbPalette(0, i % 2 * 2, 2, 2);  // the flash, on and off
    convertSurface(raster, ColourLayout::Argb, out);
  }
  return (now() - start) / kRounds * 1e6;
}

// The same by the raster's own conversion to three bytes a pixel (the
// pictures the headless tool writes), for comparison.
double rgbConversionMicros() {
  Raster raster;
  std::vector<uint8_t> out;
  constexpr int kRounds = 500;
  double start = now();
  for (int i = 0; i < kRounds; ++i) raster.toRgb(out);
  return (now() - start) / kRounds * 1e6;
}

void tickFigures() {
  Raster bareRaster;
  HeadlessDisplay none;
  double bare = tickMicros(bareRaster, none, kTicks);
  std::printf("one tick at the heaviest load, not presented: %7.1f us = %5.2f %% of 10 ms\n", bare,
              bare / 100);
  // Mean intervals of 1 tick (100 meteors per second), 100 ticks (1 per
  // second) and the longest there is (no shower meteor in the run: the
  // clock, the star repair and the rare sporadic meteor).
  for (const auto& [interval, what] : {std::pair<int16_t, const char*>{1, "at the heaviest load"},
                                       {100, "at 1 meteor per second"},
                                       {INT16_MAX, "idle (no shower meteors)"}}) {
    Raster raster;
    ConvertingDisplay converting(raster);
    const double micros = tickMicros(raster, converting, kTicks, interval);
    std::printf("one tick %s, presented: %7.1f us = %5.2f %% of 10 ms\n", what, micros,
                micros / 100);
  }
  const double full = fullConversionMicros();
  const double rgb = rgbConversionMicros();
  std::printf(
      "converting the whole surface (a new palette): %7.1f us = %5.2f %% of 10 ms (the byte-wise "
      "RGB conversion of the pictures: %.1f us)\n",
      full, full / 100, rgb);
}

#ifdef ZERATH_FIGURES_WITH_SDL
// Processor time in seconds of the given clock: this thread's, or the
// whole process's (every thread of it).
double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double threadCpu() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
double processCpu() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// Microseconds per tick: the tick's real time and processor time, and the
// processor time of the whole process over the run.
struct TickCost {
  double real = 0, cpu = 0, process = 0;
};

// The real clock, keeping how long each tick was busy: the real time and
// the processor time from the end of one tick's wait to the start of the
// next one's.  The two differ by the time spent waiting for the X server.
class BusyClock : public Clock {
 public:
  TimeOfDay timeOfDay() override { return real_.timeOfDay(); }
  Date today() override { return real_.today(); }
  int64_t monotonicMicros() override { return real_.monotonicMicros(); }
  void waitMillis(int ms) override { real_.waitMillis(ms); }
  void paceTick(int ms, int64_t tickMicros) override {
    const double start = now(), cpu = threadCpu();
    if (lastEnd_ > 0) {
      busy_ += start - lastEnd_;
      busyCpu_ += cpu - lastEndCpu_;
      ++ticks_;
    }
    real_.paceTick(ms, tickMicros);
    lastEnd_ = now();
    lastEndCpu_ = threadCpu();
  }
  uint64_t randomSeed() override { return real_.randomSeed(); }
  void reset() {
    busy_ = busyCpu_ = lastEnd_ = lastEndCpu_ = 0;
    ticks_ = 0;
    processStart_ = processCpu();
  }
  TickCost perTick() const {
    if (ticks_ == 0) return {};
    return {busy_ / ticks_ * 1e6, busyCpu_ / ticks_ * 1e6,
            (processCpu() - processStart_) / ticks_ * 1e6};
  }

 private:
  RealClock real_;
  double busy_ = 0, busyCpu_ = 0, lastEnd_ = 0, lastEndCpu_ = 0, processStart_ = 0;
  long ticks_ = 0;
};

// A real-time training run at the heaviest load (a shower meteor every tick
// on average): how long each tick is busy, of the 10 ms it has.
TickCost busyMicros(Sky& sky, BusyClock& clock, int seconds) {
  clock.reset();
  sky.trainingRun(1, seconds);
  return clock.perTick();
}

// The same run without presenting, and presented in the SDL window as it
// opens and at full screen.  Between ticks the program sleeps, so the
// processor is idle and slow to wake: a tick costs more real time here than
// in the bench's figures on a busy processor.
int presentingFigures(int seconds) {
  BusyClock clock;
  TickCost bare;
  {
    Raster raster;
    HeadlessDisplay none;
    Sky sky(raster, clock, none);
    sky.startUp();
    sky.calibrate();
    bare = busyMicros(sky, clock, seconds);
  }
  std::printf(
      "one tick at the heaviest load in real time, not presented: %6.1f us real = %5.2f %% of 10 "
      "ms,"
      " %6.1f us processor = %5.2f %%\n",
      bare.real, bare.real / 100, bare.cpu, bare.cpu / 100);
  Raster raster;
  SdlHost host(raster);
  std::string why;
  if (!host.open(why)) {
    std::printf("no display for the SDL window: %s\n", why.c_str());
    return 1;
  }
  Sky sky(raster, clock, host);
  sky.startUp();
  sky.calibrate();
  for (bool full : {false, true}) {
    host.setFullScreen(full);
    for (int i = 0; i < 50; ++i) {  // the desktop resizes the window
      host.present();
      clock.waitMillis(10);
    }
    const SdlHost::ShownSize shown = host.shownSize();
    const TickCost cost = busyMicros(sky, clock, seconds);
    const double real = cost.real, cpu = cost.cpu;
    std::printf(
        "presented %-11s %4dx%-4d at scale %d: %6.1f us real = %5.2f %%, %6.1f us processor = "
        "%5.2f %%;"
        " presenting adds %+6.1f us real = %5.2f %%, %+6.1f us processor = %5.2f %%;"
        " the whole process %6.1f us processor per tick = %5.2f %%\n",
        full ? "full screen" : "in a window", shown.width, shown.height, shown.scale, real,
        real / 100, cpu, cpu / 100, real - bare.real, (real - bare.real) / 100, cpu - bare.cpu,
        (cpu - bare.cpu) / 100, cost.process, cost.process / 100);
  }
  host.close();
  std::printf("memory held: resident%s, peak%s\n", procStatus("VmRSS").c_str(),
              procStatus("VmHWM").c_str());
  return 0;
}
#endif

}  // namespace
}  // namespace zerath

int main(int argc, char** argv) {
#ifdef ZERATH_FIGURES_WITH_SDL
  if (argc >= 2 && std::string(argv[1]) == "--presenting")
    return zerath::presentingFigures(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 10);
#endif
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
  std::printf(
      "most shower meteors alive at once in a 10-minute training run at a mean interval of 1 tick: "
      "%d of "
      "2000\n",
      zerath::peakLiveShowerMeteors());
  std::printf("memory held: resident%s, peak%s; one program state %zu bytes\n",
              zerath::procStatus("VmRSS").c_str(), zerath::procStatus("VmHWM").c_str(),
              sizeof(zerath::World));
  return 0;
}
