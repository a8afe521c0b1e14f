#pragma once
// The keyboard as the program expects it: one character at a time; a typed
// character is its code, Enter 13, Escape 27, Backspace 8, and a key without
// a character arrives as 0 followed by its PC scan code.
#include <stdexcept>

namespace zerath {

constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;

// Thrown by a keyboard when the user asked the program to end (closed the
// window, SIGINT/SIGTERM/SIGHUP, a used-up key script).  The main loop turns
// it into the quit path.  nobodyToAsk: the request came from where no one
// can answer a question (SIGTERM, SIGHUP), so the results are stored
// without asking for a file name.
struct QuitRequest {
  bool nobodyToAsk = false;
};

// What the blocking reads of a dialogue wait for.  A keyboard drawn on the
// screen (the page's keypad for touch screens) offers those keys; a real
// keyboard has them all and ignores it.
enum class KeyWanted { Any, MenuChoice, Number };

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Non-blocking: is a character waiting?  May throw QuitRequest.
  virtual bool keyPressed() = 0;
  // Blocking read of one character code (0..255).  Presents the surface
  // before it waits.  May throw QuitRequest.
  virtual int readKey() = 0;
  // The blocking reads from now on wait for this (see KeysWanted).
  virtual void expect(KeyWanted) {}
};

// Says what the reads wait for while a dialogue runs, and any key again
// once it is over, however it ends.
class KeysWanted {
 public:
  KeysWanted(Keyboard& keyboard, KeyWanted wanted) : keyboard_(keyboard) {
    keyboard_.expect(wanted);
  }
  ~KeysWanted() { keyboard_.expect(KeyWanted::Any); }
  KeysWanted(const KeysWanted&) = delete;
  KeysWanted& operator=(const KeysWanted&) = delete;

 private:
  Keyboard& keyboard_;
};

// The program's "wait for a key": one character, and a second one when the
// first is 0 (an extended key counts as one key press).  Returns the last
// code read (the scan code for an extended key).
inline int waitForKey(Keyboard& keyboard) {
  int c = keyboard.readKey();
  if (c == 0) c = keyboard.readKey();
  return c;
}

}  // namespace zerath
