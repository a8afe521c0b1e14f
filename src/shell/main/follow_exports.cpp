// Following a class in the page: the trainer's runs computed here from their
// descriptions, called from the page's script (web/site/follow.js) between
// its animation frames, through a C interface.
//
// The follow session is the page's one state object in this mode: the
// script calls in many times over a run, so what is computed must outlive
// each call, and a C interface has no object of the caller's to hold it.
// It is made at the first run and lives as long as the page.
#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/raster.h"
#include "engine/run_start_text.h"
#include "platform/observer.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_host.h"
#include "shell/follow_run.h"

namespace zerath {
namespace {

class FollowSession {
 public:
  FollowSession() : host_(raster_) {
    std::string why;
    host_.open(why);
  }

  bool start(std::string_view text) {
    const std::optional<RunStart> start = parseRunStart(text);
    if (!start) return false;
    host_.toneOff();
    run_.reset();
    run_ = std::make_unique<FollowRun>(*start, FollowDevices{raster_, host_, host_, quiet_});
    return true;
  }

  int advance(int tick, bool present) {
    if (!run_) return 0;
    const bool endedBefore = run_->ended();
    const int32_t now = run_->advance(tick, present);
    // A continuous test that ended by its time in this call showed its
    // last tick, asked or not.
    if (!endedBefore && now > 0 && (present || run_->ended())) tellShown();
    return now;
  }

  int end(int tick, int how) {
    if (!run_) return 0;
    const RunEnding ending = how == 2   ? RunEnding::Escape
                             : how == 1 ? RunEnding::Time
                                        : RunEnding::Key;
    const int32_t ended = run_->end(tick, ending);
    tellShown();
    return ended;
  }

  int tick() const { return run_ ? run_->tick() : 0; }

 private:
  void tellShown() { page::tickShown(run_->start().run, run_->tick()); }

  Raster raster_;
  WebHost host_;
  Observer quiet_;
  std::unique_ptr<FollowRun> run_;
};

FollowSession& session() {
  static FollowSession followed;
  return followed;
}

// Nothing thrown may cross into the page's script: a page going away ends
// the calls quietly.
template <typename Call>
int guarded(Call call) {
  try {
    return call();
  } catch (...) {
    return 0;
  }
}

}  // namespace
}  // namespace zerath

extern "C" {

EMSCRIPTEN_KEEPALIVE int zerath_follow_start(const char* runJson) {
  if (runJson == nullptr) return 0;
  return zerath::guarded([&] { return zerath::session().start(runJson) ? 1 : 0; });
}

EMSCRIPTEN_KEEPALIVE int zerath_follow_advance(int tick, int present) {
  return zerath::guarded([&] { return zerath::session().advance(tick, present != 0); });
}

EMSCRIPTEN_KEEPALIVE int zerath_follow_end(int tick, int how) {
  return zerath::guarded([&] { return zerath::session().end(tick, how); });
}

EMSCRIPTEN_KEEPALIVE int zerath_follow_tick(void) {
  return zerath::guarded([] { return zerath::session().tick(); });
}

}  // extern "C"
