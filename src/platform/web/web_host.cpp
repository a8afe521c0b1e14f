/*
 * Joins the raster to the page: drawing reaches the canvas through one hand-over, skipped while
 * closed or when the raster's version is unchanged, and a quitting page surfaces as an exception
 * from present and the key calls.
 */
#include "platform/web/web_host.h"

#include "platform/web/page_bridge.h"

namespace zerath {

namespace {

void throwIfQuitting() {
  if (page::quitting()) throw QuitRequest{};
}

}  // namespace

bool WebHost::open(std::string& why) {
  if (open_) return true;
  if (!page::openCanvas()) {
    why = "the page has no canvas";
    return false;
  }
  open_ = true;
  // Forgetting any earlier hand-over sends the picture to the reopened canvas even at an unchanged
  // version.
  handed_ = false;
  handOver();
  return true;
}

void WebHost::close() {
  if (!open_) return;
  open_ = false;
  page::closeCanvas();
}

// The first hand-over after opening converts the whole picture: the marks
// of what was drawn before may have gone to nobody.
void WebHost::handOver() {
  if (!open_ || (handed_ && raster_.version() == handedVersion_)) return;
  if (!handed_) frame_.invalidate();
  frame_.update(raster_, changed_);
  page::showFrame(frame_.pixels(), changed_.data(), ColourFrame::kBands, raster_.version());
  handed_ = true;
  handedVersion_ = raster_.version();
}

void WebHost::present() {
  handOver();
  if (open_) throwIfQuitting();
}

bool WebHost::shown() { return !open_ || page::shown(); }

bool WebHost::keyPressed() {
  throwIfQuitting();
  return page::keyWaiting();
}

int WebHost::readKey() {
  handOver();
  page::keyWaitBegins(wanted_);
  for (;;) {
    // Tested before the queue on every pass, so a page that goes away during the wait ends the
    // read even with a key queued.
    throwIfQuitting();
    if (page::keyWaiting()) break;
    page::waitForKey();
  }
  page::keyWaitEnds();
  return page::takeKey();
}

void WebHost::say(std::string_view line) { page::say(line); }

void WebHost::toneOn(int frequencyHz) { page::tone(frequencyHz); }
void WebHost::toneOff() { page::tone(0); }

}  // namespace zerath
