#pragma once
// Turns the window's key events into the PC key codes the program reads:
// a typed character is its code, a key without a character is 0 followed by
// its scan code.  Kept free of SDL types so the table is easy to test.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zerath {

// Codes for a key-down event with the given SDL keycode.  Keys that type a
// character give nothing here (their character comes with the text event),
// and so does a key the program has no code for.  Without Num Lock the
// keypad digits act as the navigation keys printed on them.
std::vector<int> keyDownCodes(int32_t sdlKeycode, bool numLock);

// Codes for a text event (UTF-8).  Printable ASCII passes as it is; other
// characters are dropped, since nothing the program asks for needs them.
std::vector<int> textCodes(std::string_view utf8);

}  // namespace zerath
