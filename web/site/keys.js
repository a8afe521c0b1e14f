// DOM key events as the program's key codes, exactly as the window gives
// them: a typed character is its code, Enter 13, Escape 27, Backspace 8,
// Tab 9, and a key without a character is 0 followed by its PC scan code.
// The browser's key names already follow the keyboard layout and Num Lock.

// PC scan codes of the keys without a character (0 comes first).
const kScanCodes = {
  F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68, F12: 134,
  Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79, ArrowDown: 80,
  PageDown: 81, Insert: 82, Delete: 83,
};
const kControlCodes = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

// The codes for a key-down event; null for keys the program has no code
// for and for shortcuts, which the browser keeps.
export function keyCodes(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  if (event.key in kControlCodes) return [kControlCodes[event.key]];
  if (event.key in kScanCodes) return [0, kScanCodes[event.key]];
  if (event.key.length === 1) {
    const code = event.key.charCodeAt(0);
    if (code >= 0x20 && code < 0x7f) return [code];
  }
  return null;
}
