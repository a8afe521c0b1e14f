/*
 * Checks how SDL keyboard input becomes PC key codes, which arrive by two routes. keyDownCodes
 * answers for keys that type no character, with one code or with 0 followed by a second code,
 * while textCodes turns typed text into one code per character. A key that types must therefore
 * give an empty list on the first route.
 */
#include "platform/sdl/sdl_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace zerath {
namespace {

struct KeyCase {
  const char* name;
  int32_t key;
  bool numLock;
  // Empty when the key press itself must give no code.
  std::vector<int> codes;
};

TEST(SdlKeys, KeyDownTranslatesToPcCodes) {
  const KeyCase cases[] = {
      {"Enter", SDLK_RETURN, true, {13}},
      {"keypad Enter", SDLK_KP_ENTER, false, {13}},
      {"Escape", SDLK_ESCAPE, true, {27}},
      {"Backspace", SDLK_BACKSPACE, true, {8}},
      {"Tab", SDLK_TAB, true, {9}},
      {"F1", SDLK_F1, true, {0, 59}},
      {"F5", SDLK_F5, true, {0, 63}},
      {"F10", SDLK_F10, true, {0, 68}},
      {"F12", SDLK_F12, true, {0, 134}},
      {"Home", SDLK_HOME, true, {0, 71}},
      {"Up", SDLK_UP, true, {0, 72}},
      {"PgUp", SDLK_PAGEUP, true, {0, 73}},
      {"Left", SDLK_LEFT, true, {0, 75}},
      {"Right", SDLK_RIGHT, true, {0, 77}},
      {"End", SDLK_END, true, {0, 79}},
      {"Down", SDLK_DOWN, true, {0, 80}},
      {"PgDn", SDLK_PAGEDOWN, true, {0, 81}},
      {"Ins", SDLK_INSERT, true, {0, 82}},
      {"Del", SDLK_DELETE, true, {0, 83}},
      // Keys that type a character send it with the text event instead.
      {"letter", SDLK_a, true, {}},
      {"digit", SDLK_7, true, {}},
      {"space", SDLK_SPACE, true, {}},
      {"keypad digit with Num Lock", SDLK_KP_8, true, {}},
      {"keypad point with Num Lock", SDLK_KP_PERIOD, true, {}},
      // Without Num Lock the keypad is the navigation block.
      {"keypad 8 without Num Lock", SDLK_KP_8, false, {0, 72}},
      {"keypad 1 without Num Lock", SDLK_KP_1, false, {0, 79}},
      {"keypad 0 without Num Lock", SDLK_KP_0, false, {0, 82}},
      {"keypad point without Num Lock", SDLK_KP_PERIOD, false, {0, 83}},
      {"keypad 5 without Num Lock", SDLK_KP_5, false, {}},
      {"shift", SDLK_LSHIFT, true, {}},
  };
  // Whole vectors are compared, so a missing leading 0 fails too; EXPECT lets the remaining rows
  // run after a failure.
  for (const auto& c : cases) EXPECT_EQ(keyDownCodes(c.key, c.numLock), c.codes) << c.name;
}

TEST(SdlKeys, TextPassesPrintableAsciiAndDropsTheRest) {
  EXPECT_EQ(textCodes("7"), (std::vector<int>{'7'}));
  // 32 and, below, 126 are the two ends of the accepted range.
  EXPECT_EQ(textCodes(" "), (std::vector<int>{32}));
  EXPECT_EQ(textCodes("~"), (std::vector<int>{126}));
  EXPECT_EQ(textCodes("2.5"), (std::vector<int>{'2', '.', '5'}));
  EXPECT_TRUE(textCodes("\xc3\xa9").empty());      // e acute
  EXPECT_TRUE(textCodes("\xe2\x82\xac").empty());  // euro sign
  // The literal is split because a hex escape takes every hex digit that follows, so the b would
  // join \xa9.
  EXPECT_EQ(textCodes("a\xc3\xa9"
                      "b"),
            (std::vector<int>{'a', 'b'}));
  // 127 and 27 lie just outside the range; Escape's 27 comes from the key press instead.
  EXPECT_TRUE(textCodes("\x7f\x1b").empty());
}

}  // namespace
}  // namespace zerath
