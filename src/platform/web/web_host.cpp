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
  handed_ = false;
  handOver();
  return true;
}

void WebHost::close() {
  if (!open_) return;
  open_ = false;
  page::closeCanvas();
}

// The palette is applied by the page as it paints: the words here are the
// bytes R, G, B, A of ImageData in the order a little-endian machine stores them.
void WebHost::handOver() {
  if (!open_ || (handed_ && raster_.version() == handedVersion_)) return;
  for (int c = 0; c < kColours; ++c) {
    const Rgb6 rgb = raster_.shownColour(c);
    rgba_[c] = 0xff000000u | uint32_t{to8Bit(rgb.blue)} << 16 | uint32_t{to8Bit(rgb.green)} << 8 |
               uint32_t{to8Bit(rgb.red)};
  }
  page::showFrame(raster_.pixels().data(), rgba_, raster_.version());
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
    throwIfQuitting();
    if (page::keyWaiting()) break;
    page::waitForKey();
  }
  page::keyWaitEnds();
  return page::takeKey();
}

void WebHost::toneOn(int frequencyHz) { page::tone(frequencyHz); }
void WebHost::toneOff() { page::tone(0); }

}  // namespace zerath
