#include "platform/sdl/sdl_keys.h"

#include <SDL.h>

#include "platform/keyboard.h"

namespace zerath {

namespace {

// PC scan codes of the keys that have no character.
constexpr int kScanF1 = 59;
constexpr int kScanF12 = 134;
constexpr int kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
              kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83;

// Scan code of a navigation key or a function key, 0 when it is neither.
int extendedScanCode(int32_t key) {
  if (key >= SDLK_F1 && key <= SDLK_F10) return kScanF1 + (key - SDLK_F1);
  switch (key) {
    case SDLK_F12: return kScanF12;
    case SDLK_HOME: return kScanHome;
    case SDLK_UP: return kScanUp;
    case SDLK_PAGEUP: return kScanPgUp;
    case SDLK_LEFT: return kScanLeft;
    case SDLK_RIGHT: return kScanRight;
    case SDLK_END: return kScanEnd;
    case SDLK_DOWN: return kScanDown;
    case SDLK_PAGEDOWN: return kScanPgDn;
    case SDLK_INSERT: return kScanIns;
    case SDLK_DELETE: return kScanDel;
    default: return 0;
  }
}

// The navigation key printed on a keypad key, 0 for none (keypad 5).
int keypadNavigation(int32_t key) {
  switch (key) {
    case SDLK_KP_7: return kScanHome;
    case SDLK_KP_8: return kScanUp;
    case SDLK_KP_9: return kScanPgUp;
    case SDLK_KP_4: return kScanLeft;
    case SDLK_KP_6: return kScanRight;
    case SDLK_KP_1: return kScanEnd;
    case SDLK_KP_2: return kScanDown;
    case SDLK_KP_3: return kScanPgDn;
    case SDLK_KP_0: return kScanIns;
    case SDLK_KP_PERIOD: return kScanDel;
    default: return 0;
  }
}

}  // namespace

std::vector<int> keyDownCodes(int32_t key, bool numLock) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return {kKeyEnter};
    case SDLK_ESCAPE: return {kKeyEscape};
    case SDLK_BACKSPACE: return {kKeyBackspace};
    case SDLK_TAB: return {kKeyTab};
    default: break;
  }
  int scan = extendedScanCode(key);
  if (scan == 0 && !numLock) scan = keypadNavigation(key);
  if (scan == 0) return {};
  return {0, scan};
}

std::vector<int> textCodes(std::string_view utf8) {
  std::vector<int> codes;
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of multi-byte sequences are all >= 0x80; control characters
    // never arrive as text but are kept out all the same.
    if (byte >= 0x20 && byte < 0x7f) codes.push_back(byte);
  }
  return codes;
}

}  // namespace zerath
