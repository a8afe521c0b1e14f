#include "activities/activities.h"
#include "activities/dialogue.h"

namespace zerath {

namespace {

constexpr const char* kMenuText = "Training (1), single Test (2), continuos Test (3) or Quit (0)? ";

// Reads keys until one is a digit 0..3.  A key without a character (0 and
// a scan code) is read whole, so that its scan code never counts as a digit.
int readMenuDigit(Keyboard& keyboard) {
  const KeysWanted wanted(keyboard, KeyWanted::MenuChoice);
  for (;;) {
    int key = keyboard.readKey();
    if (key == 0) {
      keyboard.readKey();
      continue;
    }
    if (key >= '0' && key <= '3') return key - '0';
  }
}

}  // namespace

MenuChoice showMenu(World& world) {
  world.raster().clearViewPort();
  drawDialogueText(world, 20, kMenuText);
  if (world.audience) world.audience->menuShown();
  const int digit = readMenuDigit(world.platform.keyboard);
  world.trace("menu", {{"key", digit}});
  if (world.audience) world.audience->menuChosen(digit);
  switch (digit) {
    case 1: world.activity = Activity::Training; return MenuChoice::Training;
    case 2:
      // The activity stays Menu: the main loop starts a single test from there.
      return MenuChoice::SingleTest;
    case 3: world.activity = Activity::ContinuousSetup; return MenuChoice::ContinuousTest;
    default: return MenuChoice::Quit;
  }
}

}  // namespace zerath
