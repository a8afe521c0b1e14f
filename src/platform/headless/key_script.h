#pragma once
// The key script of the headless tool: the keys a user would press, in
// order, with optional hold-backs between them.
//
//   1 . a            one printable character stands for itself
//   Enter Esc Backspace Space Tab
//   F1..F12 Up Down Left Right Home End PgUp PgDn Ins Del
//                    an extended key: 0, then its PC scan code
//   "10.5"           each character between the quotes, blanks included
//   +S               hold the next key back until S seconds have passed on
//                    the program's clock since the key before it was read
//
// Names are matched without regard to case; single characters are taken
// as they are.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/headless/scripted_keyboard.h"

namespace zerath {

struct KeyScript {
  std::deque<ScriptedKey> keys;
  // The hold after the last key: the quit request comes only when it has passed.
  int64_t trailingHoldMicros = 0;
};

// Pure: fills script, or returns false with a one-line reason.
bool parseKeyScript(std::string_view text, KeyScript& script, std::string& error);

}  // namespace zerath
