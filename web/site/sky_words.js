// The sky's words for those who cannot see it: the program says each line
// of text it shows (the welcome, the instructions, the menu, a prompt and
// the number typed so far), and the page puts the words of the screen now
// shown into a live region, which screen readers read out.  The lines said
// between two key reads are one screen's words: the first line after a key
// read starts the next screen.
export class SkyWords {
  constructor(element) {
    this.element = element;
    this.lines = [];
    this.readSince = true;  // a key read ended since the last line
  }

  say(line) {
    if (this.readSince) this.lines = [];
    this.readSince = false;
    this.lines.push(line.trim());
    this.element.textContent = this.lines.join("\n");
  }

  // A key read begins (true) or ends (false).
  keyWait(begins) {
    if (!begins) this.readSince = true;
  }

  get text() {
    return this.element.textContent;
  }
}
