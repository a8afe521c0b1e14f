// Large keys on the page for a touch screen: the menu's choices while the
// menu waits, the keys of a number while a number is typed, and Escape
// always (it leaves a test series and ends a continuous test early).  A tap
// on the sky is the program's "any key".  The keys are shown once the page
// was touched and hidden again when a real keyboard types on the sky.
const kMenu = [["1", "1 Training"], ["2", "2 Single test"], ["3", "3 Continuous test"], ["0", "0 Quit"]];
// The phone's pad: 1 2 3 on top, the point, 0 and the erasing key in the
// last row, Enter wide below them.
const kNumber = [["1"], ["2"], ["3"], ["4"], ["5"], ["6"], ["7"], ["8"], ["9"], ["."], ["0"],
  ["Backspace", "\u232b"], ["Enter", "Enter"]];
const kEscape = ["Escape", "Esc"];
const kCodes = { Enter: 13, Backspace: 8, Escape: 27 };

// The program's code for a key's data-key value.
export function keypadCode(key) {
  return key in kCodes ? kCodes[key] : key.charCodeAt(0);
}

export class Keypad {
  // press(code) hands a key to the program; changed() is told when the
  // keypad appears or goes, since the sky then takes another size.
  constructor(element, press, changed) {
    this.element = element;
    this.press = press;
    this.changed = changed;
    // Used by touch: from the start where the pointer is a finger, and
    // from the first touch anywhere else.
    this.touched = window.matchMedia("(pointer: coarse)").matches;
    this.open = false;     // the sky is shown
    this.wanted = null;
    element.addEventListener("click", (event) => {
      const button = event.target.closest("button[data-key]");
      if (button) this.press(keypadCode(button.dataset.key));
    });
    this.update();
  }

  // Shown at all: used by touch while the sky is up.
  get shown() {
    return this.touched && this.open;
  }

  setTouched(touched) {
    if (touched === this.touched) return;
    this.touched = touched;
    this.update();
    this.changed();
  }

  setOpen(open) {
    if (open === this.open) return;
    this.open = open;
    this.update();
    this.changed();
  }

  // A key read begins that waits for "any", "menu" or "number".
  expect(wanted) {
    if (wanted === this.wanted) return;
    this.wanted = wanted;
    this.update();
  }

  update() {
    this.element.hidden = !this.shown;
    this.element.dataset.wanted = this.shown ? this.wanted || "any" : "";
    const keys = this.wanted === "menu" ? kMenu : this.wanted === "number" ? kNumber : [];
    this.element.className = this.wanted || "any";
    const buttons = [...keys, kEscape].map(([key, label]) => {
      const button = document.createElement("button");
      button.type = "button";
      button.dataset.key = key;
      button.textContent = label || key;
      if (key === "Backspace") button.setAttribute("aria-label", "Erase");
      return button;
    });
    const hint = document.createElement("p");
    hint.className = "hint";
    hint.textContent = "A tap on the sky is any key.";
    this.element.replaceChildren(...buttons, hint);
  }
}
