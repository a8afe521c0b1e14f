// zerath in the browser: the page around the program (with keys.js,
// sound.js, results_store.js, journal.js and notices.js; layout.js sizes the
// sky, keypad.js gives touch screens their keys, score.js shows the score,
// sky_words.js tells screen readers what the sky says, page_aids.js keeps
// the keys' help, night mode and the line about lasting storage).
//
// The program (zerath.js + zerath.wasm) runs its own blocking main loop; its
// waits return to the browser and the page wakes it again (Asyncify).  The
// page keeps the key queue, paints the canvas as pictures come, plays
// the tone, shows the console, and keeps the results files in IndexedDB
// (results_store.js), which the program never waits for to start.
//
// Every accepted estimate is kept in the session's journal (journal.js)
// before the estimate prompt returns, so nothing needs to run when the page
// ends; the next load stores the journal of a session that ended without
// storing its block.  A run pauses while the page is hidden (the program
// asks at every tick whether the sky is shown).
//
// The program's life is one state object (`life`): its phase, loading,
// running, quitting (the page goes) or ended, and the one wait it is
// suspended in, if any; every transition is a method of it.
// Closing or reloading the page is also a quit request where the browser
// lets it run: the program is woken from inside the pagehide handler, every
// wait returns at once, the file name prompt is answered with the name the
// page shows, and the program's own quit path hands its block to storage.
//
// Test hook, window.zerathTest (read by tests/web, not used by the page):
//   keyWaits    key reads the program has begun, one per character (an
//               extended key is two), as zerath-headless --shot-at-wait
//               counts them
//   waiting     true while the program waits in a key read
//   wanted      what that read waits for: "any", "menu" or "number"
//   painted     true when the canvas shows the program's latest picture
//   holdAt      {run, tick}: hold the program after that tick (run 0 is the
//               calibration, 1 the first run) until release(); held says so
//   lastTick    {run, tick, at}: the latest tick and when it ended (ms)
//   runStart    {run, at}: when tick 1 of the latest run ended
//   markAt      {run, tick}: note when that tick ends, in marked {run, tick, at}
//   work        {ticks, wakes, totalMs, maxMs}: the ticks run, and the
//               program's own time from a wake-up to its next sleep (ticks
//               closer together than a display frame share a wake-up);
//               resetWork() starts it anew
//   paints      {frames, totalMs, leastGapMs}: the canvas uploads, their
//               time, and the least time between two of them
//   welcomeAt   when the first picture was painted (ms since navigation)
//   exitStatus  the program's exit status once it has ended
//   noQuitPath  true: closing or reloading the page runs no code of the
//               page, as in a browser that gives a closing tab no time
//   session     the id of this page's session (its journal and lock)
//   storeLoaded true once the stored files were read and listed
//   recovered   true once the journals of ended sessions were dealt with
//   phase       the program's phase: "loading", "running", "quitting", "ended"
//   pauses      how often a run found the page hidden (and paused)
//   captureAt   [{run, tick}]: following a class (follow.js), these ticks are
//               each shown on their own and the canvas kept in captures
//   captures    {"run:tick": the canvas's RGBA bytes}; takeCapture(key) hands
//               one over as base64 of its RGB bytes and forgets it
//   follow      {run, tick, behind, wall}: following, the tick computed at
//               the latest frame, whether it is behind (then not shown), and
//               when (ms since the epoch, performance.timeOrigin's clock)
//   followSamples  [{run, tick, wall, stopped}]: every tick shown while
//               following; stopped: one of captureAt, shown on its own even
//               where the trainer was further
//   followEnds  [{run, tick}]: each run followed and the tick it ended at
//
// Following a class (?follow=1, or the page under /sky/): the program's
// menu never starts; follow.js joins the room and has the program compute
// the trainer's runs.  Nothing goes to the page's own results storage then,
// and no service worker is registered.
import { Follower, followElements } from "./follow.js";
import { Journal } from "./journal.js";
import { keyCodes } from "./keys.js";
import { Keypad } from "./keypad.js";
import { arrange, averageDown, keypadRoom, reducedSize, skyPlace } from "./layout.js";
import { Notices } from "./notices.js";
import { keepKeysHelp, keepNightMode, keepStorageLine } from "./page_aids.js";
import { SkyWords } from "./sky_words.js";
import { keepSiteOffline } from "./offline.js";
import { kReasons } from "./block_db.js";
import { nameProblem, ResultsStore } from "./results_store.js";
import { Score } from "./score.js";
import { Speaker } from "./sound.js";

const kWidth = 640;
const kHeight = 480;
const kSpace = 32;  // a tap on the sky: the program's "any key"
const kMaxQueuedKeys = 1024;
const kDefaultName = "zerath-results.txt";
const kLastNameKey = "zerath-last-name";
// The console keeps this many of its last lines.
const kConsoleLines = 2000;
// A sleep that wakes this late was not given the time it asked for: the
// browser throttles a page it does not show.
const kStallMs = 500;
const params = new URLSearchParams(location.search);
const following = params.get("follow") === "1" || location.pathname.startsWith("/sky/");
const kFollowSamples = 20000;
// The least time between two paints of the canvas: a little under a frame
// of a 60 Hz display, so that a page following the display's frames paints
// at each of them.
const kPaintSpacingMs = 15;
const canvas = document.getElementById("screen");
// Desynchronized: a paint goes to the screen without a frame of the page's
// own (its style, layout and commit), which would cost more than the paint.
const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
const consoleText = document.getElementById("console-text");
const consoleInput = document.getElementById("console-input");
const notices = new Notices(document.getElementById("notices"));
const store = following ? null : new ResultsStore(document.getElementById("results-list"),
  document.getElementById("results-none"), notices);
const journal = following ? null : new Journal(notices, store.db);
const speaker = new Speaker();
const score = new Score(document.getElementById("score"));
const stage = document.getElementById("stage");
const keypad = new Keypad(document.getElementById("keypad"), pressKeypad, rescale);
const skyWords = new SkyWords(document.getElementById("sky-words"));
let reduced = null;  // the averaged-down picture, below one pixel each
let shownRatio = 0;  // the device pixel ratio the sky was sized for
let skyShownAt = "";  // the sky's CSS size while it is open

// --- the program's life ----------------------------------------------------------

// What the program is doing, as the page sees it.
const Phase = Object.freeze({
  loading: "loading",    // zerath.js is loading; nothing to wake
  running: "running",    // it runs, or waits in `life.wait`
  quitting: "quitting",  // the page goes: every wait returns at once
  ended: "ended",        // main has returned, or the program failed
});

// The waits the program suspends in, each woken by its own event.
const Wait = Object.freeze({
  key: "key",          // a key read on the sky: a queued key
  anyKey: "anykey",    // the console's "press any key": any key or touch
  line: "line",        // the console's line: Enter in its field
  sleep: "sleep",      // until a deadline: a timer
  yield: "yield",      // a turn for the browser: a message
  journal: "journal",  // an estimate on its way to disk: the database
  store: "store",      // a block on its way into a results file: the storage
  hold: "hold",        // held by the test hook: release()
});

class ProgramLife {
  constructor() {
    this.phase = Phase.loading;
    this.wait = null;  // {kind, wake} while the program is suspended
    this.aborted = false;
    this.keys = [];  // the program's key codes, queued
    this.line = "";  // the console line last typed
    this.quitLinesAnswered = 0;
    this.storeReason = "";
    // The storage failed the last block handed to it: the journal then stays,
    // for a later load to store, even when the user took the block elsewhere.
    this.storeFailed = false;
    this.stalled = false;  // a sleep woke far too late since the last question
    this.wokeAt = null;    // when the program was last woken (its work's start)
  }

  get quitting() {
    return this.phase === Phase.quitting;
  }

  waitsIn(kind) {
    return this.wait !== null && this.wait.kind === kind;
  }

  // loading -> running
  start() {
    if (this.phase === Phase.loading) this.phase = Phase.running;
  }

  // running -> quitting; false in any other phase.
  quit() {
    if (this.phase !== Phase.running) return false;
    this.phase = Phase.quitting;
    return true;
  }

  // any -> ended
  end() {
    this.phase = Phase.ended;
    this.wait = null;
  }

  // The program suspends; returns the wait, for wakeFrom.
  suspend(kind, wake) {
    this.wait = { kind, wake };
    if (kind !== Wait.sleep) paintLater();
    return this.wait;
  }

  // Runs the program on until its next wait; the time it takes is its work.
  resume(wake, value) {
    this.wait = null;
    this.wokeAt = performance.now();
    wake(value);
  }

  // Wakes the program from whatever wait it is in.
  wake(value) {
    if (this.wait) this.resume(this.wait.wake, value);
  }

  // Wakes the program when it still waits in this very wait (a timer or an
  // answer that may come after the wait was ended otherwise).
  wakeFrom(wait, value) {
    if (this.wait === wait) this.resume(wait.wake, value);
  }

  // Ends the wait without waking the program; returns it (its wake is the
  // caller's to call).
  takeWait() {
    const { wait } = this;
    this.wait = null;
    return wait;
  }

  // Wakes the program when it waits in a wait of this kind.
  wakeIn(kind, value) {
    if (this.waitsIn(kind)) this.wake(value);
  }

  // The program's time since it was woken, as the test hook counts it.
  noteWorkEnd() {
    if (this.wokeAt === null) return;
    const ms = performance.now() - this.wokeAt;
    this.wokeAt = null;
    test.work.wakes += 1;
    test.work.totalMs += ms;
    test.work.maxMs = Math.max(test.work.maxMs, ms);
  }
}

const life = new ProgramLife();

const test = {
  keyWaits: 0,
  waiting: false,
  wanted: "any",
  painted: false,
  holdAt: null,
  markAt: null,
  marked: null,
  held: false,
  lastTick: null,
  runStart: null,
  work: { ticks: 0, wakes: 0, totalMs: 0, maxMs: 0 },
  paints: { frames: 0, totalMs: 0, leastGapMs: Infinity },
  welcomeAt: null,
  exitStatus: null,
  noQuitPath: false,
  session: journal ? journal.id : null,
  get storeLoaded() {
    return store !== null && store.loaded;
  },
  recovered: false,
  get phase() {
    return life.phase;
  },
  pauses: 0,
  captureAt: [],
  captures: {},
  follow: null,
  followSamples: [],
  followEnds: [],
  release() {
    life.wakeIn(Wait.hold);
  },
  resetWork() {
    test.work = { ticks: 0, wakes: 0, totalMs: 0, maxMs: 0 };
    test.paints = { frames: 0, totalMs: 0, leastGapMs: Infinity };
  },
};
window.zerathTest = test;

// The canvas's own state, kept by its paint.
let canvasOpen = false;
let frame = null;  // {pixels, changed, count, version} as the program handed it over
let paintedVersion = -1;
let paintWhole = true;  // the canvas was resized: it shows nothing of the picture
let image = null;  // the program's picture as ImageData, on its memory
let paintPending = false;  // a picture handed over and not painted yet
let paintTimer = null;  // its paint, where the program does not sleep until its next tick
let lastPaintAt = -Infinity;

// A turn for the browser without a timer's minimum delay: a message to
// ourselves.  A late message wakes at most a later turn, a little early.
const yieldChannel = new MessageChannel();
yieldChannel.port1.onmessage = () => life.wakeIn(Wait.yield);

// --- the canvas ----------------------------------------------------------------

// The program hands a picture over at every tick; it is painted at its next
// wait (paintSoon), so that two ticks that share a wake-up paint once.
// Following a class, the pictures come at the display's frames (follow.js):
// each is painted as it comes.
function showFrame(pixels, changed, count, version) {
  frame = { pixels, changed, count, version };
  test.painted = paintedVersion === version;
  if (test.painted) return;
  if (following) paint();
  else paintPending = true;
}

// Paints now when a display frame has passed since the last paint.  Else
// the picture waits, with no timer of its own in a run: the next sleep
// paints it or a newer one, and a timer only where the program waits
// longer or for anything else (paintLater).
function paintSoon() {
  if (following || lastPaintAt + kPaintSpacingMs <= performance.now()) paint();
  else paintPending = true;
}

// The program waits for something other than its next tick: a picture put
// off is painted once its display frame has passed.
function paintLater() {
  if (!paintPending || paintTimer !== null) return;
  paintTimer = setTimeout(paintWhenDue, Math.max(0, Math.ceil(lastPaintAt + kPaintSpacingMs - performance.now())));
}

// A timer may fire a millisecond before its time as performance.now()
// counts it (Firefox's coarse clock): then it waits on.
function paintWhenDue() {
  paintTimer = null;
  paintSoon();
  paintLater();
}

// The program's picture as ImageData over its memory, made again when the
// memory grew (which replaces its buffer).
function pictureImage() {
  const buffer = Module.HEAPU8.buffer;
  if (!image || image.data.buffer !== buffer || image.data.byteOffset !== frame.pixels) {
    image = new ImageData(new Uint8ClampedArray(buffer, frame.pixels, kWidth * kHeight * 4),
      kWidth, kHeight);
  }
  return image;
}

// The program converts its colour numbers as it draws, only where it drew
// (web_host.cpp); the canvas gets the rectangles that changed since the
// last paint, one per band of rows, at most once a display frame.  The
// bands are emptied here.  The paint asks for no animation frame of its
// own: the browser's work for a frame (its lifecycle, the commit) costs
// more than the upload, and a desynchronized canvas shows its picture
// without one.
function paint() {
  if (paintTimer !== null) clearTimeout(paintTimer);
  paintTimer = null;
  paintPending = false;
  if (!frame || !canvasOpen || paintedVersion === frame.version) return;
  if ((window.devicePixelRatio || 1) !== shownRatio) rescale();  // where no event said so
  if (paintedVersion === frame.version) return;  // the new size painted it
  paintPending = false;  // the new size put it off: it is painted here
  const begun = performance.now();
  const picture = pictureImage();
  const bands = new Int32Array(Module.HEAPU8.buffer, frame.changed, frame.count * 4);
  if (reduced) {
    averageDown(picture.data, reduced.width, reduced.height, reduced.data);
    context.putImageData(reduced, 0, 0);
  } else if (paintWhole) {
    context.putImageData(picture, 0, 0);
  } else {
    for (let b = 0; b < bands.length; b += 4) {
      const left = bands[b + 2], right = bands[b + 3];
      if (right >= left) context.putImageData(picture, 0, 0, left, bands[b], right - left + 1, bands[b + 1] - bands[b] + 1);
    }
  }
  for (let b = 0; b < bands.length; b += 4) {
    bands[b] = bands[b + 1] = bands[b + 2] = 0;
    bands[b + 3] = -1;
  }
  paintWhole = false;
  paintedVersion = frame.version;
  test.paints.leastGapMs = Math.min(test.paints.leastGapMs, begun - lastPaintAt);
  lastPaintAt = begun;
  test.painted = true;
  test.paints.frames += 1;
  const ms = performance.now() - begun;
  test.paints.totalMs += ms;
  if (test.welcomeAt === null) test.welcomeAt = performance.now();
}

// The sky's place is kept until the program shows the sky or the console.
function placeTaken() {
  document.body.classList.remove("starting");
}

function openCanvas() {
  placeTaken();
  canvasOpen = true;
  document.body.classList.add("graphics");
  keypad.setOpen(true);
  rescale();
  canvas.focus({ preventScroll: true });
  return true;
}

function closeCanvas() {
  placeTaken();
  canvasOpen = false;
  life.keys = [];
  document.body.classList.remove("graphics");
  keypad.setOpen(false);
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
}

// The largest sky that fits below the header (the whole screen in full
// screen), beside the keypad when it is shown (layout.js).
function rescale() {
  const ratio = window.devicePixelRatio || 1;
  shownRatio = ratio;
  const full = document.fullscreenElement !== null;
  const top = full ? 0 : stage.getBoundingClientRect().top + window.scrollY;
  const room = full ? { width: window.innerWidth, height: window.innerHeight }
    : skyPlace(document.documentElement.clientWidth, window.innerHeight, top);
  // A touch screen's keypad has its room from the start.
  const withKeypad = keypad.shown || (keypad.touched && document.body.classList.contains("starting"));
  const padRoom = keypadRoom(room.width, room.height);
  const place = arrange(room.width, room.height, ratio, withKeypad ? padRoom : null);
  stage.style.setProperty("--keypad-width", `${padRoom.width}px`);
  stage.dataset.keypad = place.keypad;
  const next = place.scale >= 1 ? null : reducedSize(place.scale);
  if ((next === null) !== (reduced === null) || (next && next.width !== reduced.width)) {
    reduced = next && context.createImageData(next.width, next.height);
    canvas.width = next ? next.width : kWidth;
    canvas.height = next ? next.height : kHeight;
    canvas.classList.toggle("reduced", next !== null);
    paintedVersion = -1;
    paintWhole = true;
    if (frame) showFrame(frame.pixels, frame.changed, frame.count, frame.version);
  }
  const cssWidth = next ? next.width / ratio : (kWidth * place.scale) / ratio;
  const cssHeight = next ? next.height / ratio : (kHeight * place.scale) / ratio;
  canvas.style.width = `${cssWidth}px`;
  canvas.style.height = `${cssHeight}px`;
  stage.style.minHeight = withKeypad && place.keypad === "below" ? `${cssHeight + padRoom.height}px` : "";
  // On a short screen the sky takes the whole height: shown whole once it
  // opens or takes another size, the header scrolled away above it.
  const shownAt = `${cssWidth}x${cssHeight}`;
  if (canvasOpen && !full && room.height === window.innerHeight && shownAt !== skyShownAt)
    window.scrollTo(0, top);
  skyShownAt = canvasOpen ? shownAt : "";
}

// A change of the device pixel ratio (a zoom, another screen) fires no
// resize event everywhere, but it changes the stage's size in device pixels.
function watchRatio() {
  const observer = new ResizeObserver(() => rescale());
  try {
    observer.observe(stage, { box: "device-pixel-content-box" });
  } catch (e) {
    observer.observe(stage);
  }
}

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else {
    const stage = document.getElementById("stage");
    if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
}

// --- keys --------------------------------------------------------------------------

// Keys belong to the focused field or control; the program has them while
// the sky (or nothing in particular) has the focus.
function programHasKeys(target) {
  return target === canvas || target === document.body || target === document.documentElement;
}

function queueKeys(codes) {
  // An extended key is two codes; it goes in whole or not at all.
  if (life.keys.length + codes.length > kMaxQueuedKeys) return;
  life.keys.push(...codes);
  life.wakeIn(Wait.key);
}

function onKeyDown(event) {
  if (!programHasKeys(event.target)) return;
  speaker.start();
  if (event.key === "F11") {
    event.preventDefault();
    if (!event.repeat) toggleFullScreen();
    return;
  }
  if (following) {
    follower.key(event);
    return;
  }
  if (life.waitsIn(Wait.anyKey)) {
    event.preventDefault();
    life.wake();
    return;
  }
  if (!canvasOpen) return;
  const codes = keyCodes(event);
  if (!codes) return;
  event.preventDefault();  // no scrolling by Space, no Back by Backspace, no focus move by Tab
  keypad.setTouched(false);  // a real keyboard types on the sky
  queueKeys(codes);
}

// A touch on the sky is a key; a click only gives the sky the focus.
function onSkyPointer(event) {
  canvas.focus({ preventScroll: true });
  if (event.pointerType !== "touch") return;
  event.preventDefault();
  speaker.start();
  keypad.setTouched(true);
  if (canvasOpen) queueKeys([kSpace]);
}

// A touch anywhere answers the console's "press any key".
function onPagePointer(event) {
  if (event.pointerType !== "touch") return;
  keypad.setTouched(true);
  if (event.target !== consoleInput) life.wakeIn(Wait.anyKey);
}

function pressKeypad(code) {
  if (following) {
    follower.press(keypadKey(code));
    return;
  }
  speaker.start();
  canvas.focus({ preventScroll: true });
  if (canvasOpen) queueKeys([code]);
}

function keyWait(begins, wanted) {
  test.waiting = begins;
  skyWords.keyWait(begins);
  if (!begins) return;
  test.keyWaits += 1;
  test.wanted = wanted;
  keypad.expect(wanted);
}

function waitForKey(wake) {
  life.noteWorkEnd();
  if (life.quitting || life.keys.length) wake();
  else life.suspend(Wait.key, wake);
}

// --- the console -------------------------------------------------------------------------

// The console's text, its last kConsoleLines lines: a long session (or a
// results block on it now and then) cannot make the page grow for good.
class ConsoleLines {
  constructor(element, limit) {
    this.element = element;
    this.limit = limit;
    this.lines = [""];
  }

  write(text) {
    const parts = text.split("\n");
    this.lines[this.lines.length - 1] += parts[0];
    for (let i = 1; i < parts.length; ++i) this.lines.push(parts[i]);
    if (this.lines.length > this.limit) this.lines.splice(0, this.lines.length - this.limit);
    this.element.textContent = this.lines.join("\n");
    this.element.scrollTop = this.element.scrollHeight;
  }

  clear() {
    this.lines = [""];
    this.element.textContent = "";
  }
}

const consoleLines = new ConsoleLines(consoleText, kConsoleLines);

function consoleWrite(text) {
  if (text !== "") placeTaken();
  consoleLines.write(text);
}

function lastStoredName() {
  try {
    return localStorage.getItem(kLastNameKey) || kDefaultName;
  } catch (e) {
    return kDefaultName;
  }
}

// The name this session's results go to when it ends without a name typed:
// the last one stored to, until a name is typed here.
const session = { name: lastStoredName() };

function showSaveName() {
  document.getElementById("save-name").textContent = session.name;
}

// While the page goes, the name it shows answers the prompt, and the end
// of input answers any further one (then the block goes to the console).
function consoleReadLine(wake) {
  if (life.quitting) {
    life.quitLinesAnswered += 1;
    const answer = life.quitLinesAnswered === 1 ? session.name : null;
    life.line = answer || "";
    if (answer !== null) consoleWrite(answer + "\n");
    wake(answer);
    return;
  }
  consoleInput.hidden = false;
  consoleInput.value = "";
  consoleInput.focus();
  life.suspend(Wait.line, wake);
}

function onConsoleEnter(event) {
  if (event.key !== "Enter" || !life.waitsIn(Wait.line)) return;
  event.preventDefault();
  life.line = consoleInput.value;
  consoleInput.value = "";
  consoleInput.hidden = true;
  consoleWrite(life.line + "\n");
  life.wake(life.line);
}

function consoleWaitKey(wake) {
  if (life.quitting) wake();
  else life.suspend(Wait.anyKey, wake);
}

// --- time ------------------------------------------------------------------------------------

function sleepUntil(deadline, wake) {
  life.noteWorkEnd();
  // The picture of the ticks since the last wake-up, or one put off before.
  if (paintPending) paintSoon();
  const delay = deadline - performance.now();
  if (life.quitting || delay <= 0) {
    life.wokeAt = performance.now();
    wake();
    return;
  }
  const wait = life.suspend(Wait.sleep, wake);
  if (delay > kPaintSpacingMs) paintLater();  // longer than a tick's sleep
  // Timers never fire early when asked for whole milliseconds rounded up.
  setTimeout(() => {
    if (life.wait !== wait) return;  // woken otherwise meanwhile
    if (performance.now() - deadline > kStallMs) life.stalled = true;
    life.wakeFrom(wait);
  }, Math.ceil(delay));
}

function yieldNow(wake) {
  if (life.quitting) {
    wake();
    return;
  }
  life.suspend(Wait.yield, wake);
  yieldChannel.port2.postMessage(0);
}

// Asked at every tick of a run: a hidden page pauses it.  A page whose
// timers stalled was not shown either, even where no event said so.
function skyShown() {
  if (following) return true;  // a followed run is the trainer's: it never pauses here
  const shown = !document.hidden && !life.stalled;
  life.stalled = false;
  if (!shown) test.pauses += 1;
  return shown;
}

// A page hidden while the program sleeps ends the sleep now, so that the
// run pauses at once rather than at the throttled timer.
function onVisibilityChange() {
  if (document.hidden) life.wakeIn(Wait.sleep);
}

function holdsAt(run, tick) {
  if (following) {
    captureFollowed(run, tick);
    return false;
  }
  const now = performance.now();
  test.lastTick = { run, tick, at: now };
  test.work.ticks += 1;
  if (tick === 1) test.runStart = { run, at: now };
  const mark = test.markAt;
  if (mark && mark.run === run && mark.tick === tick) test.marked = { run, tick, at: now };
  const at = test.holdAt;
  if (life.quitting || !at || at.run !== run || at.tick !== tick) return false;
  test.holdAt = null;
  return true;
}

function hold(wake) {
  if (life.quitting) {
    wake();
    return;
  }
  test.held = true;
  life.suspend(Wait.hold, (value) => {
    test.held = false;
    wake(value);
  });
}

// --- the results ---------------------------------------------------------------------------

// An accepted estimate: the prompt returns once the journal has it on disk
// (or could not put it there within its deadline, which it says); while the
// page goes, nothing waits.
function keepInJournal(bytes, wake) {
  const kept = journal.keep(session.name, bytes).catch(() => false);
  if (life.quitting) {
    wake(true);
    return;
  }
  const wait = life.suspend(Wait.journal, wake);
  kept.then((answer) => life.wakeFrom(wait, answer));
}

// What the page does with the storage's answer for a block: "" stored, or
// why not (a notice then offers the block).
function afterStore(name, bytes, why) {
  life.storeFailed = why !== "";
  if (why === "") {
    journal.forget();
    try {
      localStorage.setItem(kLastNameKey, name);
    } catch (e) {
      // no storage for the name: the default stays
    }
  } else {
    notices.show(`The results could not be stored in this browser (${why}). Here they are:`,
      { download: { name, bytes } });
  }
}

// The program appends its block to the named file: the page waits for the
// storage's answer ("" stored, or why not), unless it is going away; then
// the block is handed over and the journal stays until it is stored.  Every
// answer, a failure of the page's own code included, ends the wait.
function storeBlock(nameBytes, bytes, wake) {
  const problem = nameProblem(nameBytes);
  if (problem) {
    life.storeReason = problem;
    wake(problem);
    return;
  }
  const name = new TextDecoder().decode(nameBytes);
  session.name = name;
  showSaveName();
  journal.rename(name);
  const answer = (why) => {
    life.storeReason = why || "";
    wake(life.storeReason);
  };
  const wait = life.quitting ? null : life.suspend(Wait.store, answer);
  if (!wait) answer("");
  store.append(name, bytes, journal.id)
    .catch((error) => {
      console.error("zerath: storing failed:", error);
      return kReasons.refused;
    })
    .then((why) => {
      try {
        afterStore(name, bytes, why);
      } finally {
        if (wait) life.wakeFrom(wait, why);
      }
    });
}

// The detailed record beside the block: stored in its own file of the
// list, under a session key of its own so that it never counts as the
// session's block.  Every answer ends the wait, as for the block.
function storeRecord(nameBytes, bytes, wake) {
  const name = new TextDecoder().decode(nameBytes);
  const answer = (why) => {
    life.storeReason = why || "";
    wake(life.storeReason);
  };
  const wait = life.quitting ? null : life.suspend(Wait.store, answer);
  if (!wait) answer("");
  store.append(name, bytes, `${journal.id}:record`)
    .catch((error) => {
      console.error("zerath: storing the record failed:", error);
      return kReasons.refused;
    })
    .then((why) => {
      if (wait) life.wakeFrom(wait, why);
    });
}

// The score over every stored file; latest: the file just stored to.
function showScore(latest) {
  score.show(store.files(), latest).catch((error) => console.error("zerath: no score:", error));
}
if (store) store.ready.then(() => showScore(null));
// A detailed record (sessions.jsonl) changes the figures, not the block shown.
let scoreLatest = null;
window.addEventListener("zerath:stored", (event) => {
  if (!event.detail.name.endsWith(".jsonl")) scoreLatest = event.detail.name;
  showScore(scoreLatest);
});

// --- the start and the end ---------------------------------------------------------------

function programEnded(status) {
  const wasQuitting = life.quitting;
  life.end();
  speaker.tone(0);
  // The quit path has run to its end: the block is stored, or shown where
  // the user chose.  While the page goes, storing may still be under way.
  if (journal && !wasQuitting && !life.aborted && !life.storeFailed) journal.forget();
  test.exitStatus = status;
  document.body.dataset.exitStatus = String(status);
  document.getElementById("exit-status").textContent = String(status);
  document.getElementById("ended").hidden = false;
  closeCanvas();
}

// Closing or reloading: the program ends by its own quit path, here and
// now, as far as the browser lets it; the journal already holds the block.
function goingAway() {
  if (following || test.noQuitPath || !life.quit()) return;
  journal.touch();
  if (life.waitsIn(Wait.line)) {
    // The prompt is answered as any prompt is while the page goes.
    const { wake } = life.takeWait();
    consoleInput.hidden = true;
    life.wokeAt = performance.now();
    consoleReadLine(wake);
  } else {
    life.wake();
  }
}

function commandWords() {
  const text = params.get("args");
  return text === null ? [] : text.split(" ").filter((word) => word !== "");
}

// The options form writes the words into the address and starts anew.
function startWithOptions(event) {
  event.preventDefault();
  const form = event.target;
  const words = [];
  const value = (name) => form.elements[name].value.trim();
  for (const [name, option] of [["s", "-s"], ["r", "-r"], ["v", "-v"], ["pt", "-pt"], ["st", "-st"]])
    if (value(name) !== "") words.push(option, value(name));
  if (value("rpx") !== "" || value("rpy") !== "") words.push("-rp", value("rpx") || "-50", value("rpy") || "50");
  if (form.elements.b.checked) words.push("-b");
  if (form.elements.nc.checked) words.push("-nc");
  const next = new URLSearchParams();
  if (words.length) next.set("args", words.join(" "));
  if (params.has("seed")) next.set("seed", params.get("seed"));
  location.search = next.toString();
}

// --- following a class ------------------------------------------------------------

// The program's follow calls (its exports); the run's text goes in as a C string.
const followProgram = {
  start(json) {
    if (typeof Module.ccall === "function")
      return Module.ccall("zerath_follow_start", "number", ["string"], [json]) === 1;
    const size = Module.lengthBytesUTF8(json) + 1;
    const at = Module._malloc(size);
    try {
      Module.stringToUTF8(json, at, size);
      return Module._zerath_follow_start(at) === 1;
    } finally {
      Module._free(at);
    }
  },
  advance: (tick, present) => Module._zerath_follow_advance(tick, present),
  end: (tick, how) => Module._zerath_follow_end(tick, how),
};

const follower = following ? new Follower(followElements(), followProgram, {
  opened: () => {
    openCanvas();
    keypad.setTouched(true);
    keypad.expect("number");
  },
  framed: (run, tick, behind, stopped) => {
    const wall = performance.timeOrigin + performance.now();
    const last = test.follow;
    test.follow = { run, tick, behind, wall };
    if (behind || tick === 0) return;  // nothing shown this frame
    test.lastTick = { run, tick, at: performance.now() };
    if ((!last || last.run !== run || last.tick !== tick) && test.followSamples.length < kFollowSamples)
      test.followSamples.push({ run, tick, wall, stopped });
  },
  ended: (run, tick) => test.followEnds.push({ run, tick }),
  stopAt: (run, after) => {
    let stop = Infinity;
    for (const at of test.captureAt) if (at.run === run && at.tick > after) stop = Math.min(stop, at.tick);
    return stop;
  },
}) : null;

function keypadKey(code) {
  return { 13: "Enter", 8: "Backspace", 27: "Escape" }[code] || String.fromCharCode(code);
}

// A tick the test wants: the canvas is painted now and kept, as the
// browser shows it.
function captureFollowed(run, tick) {
  if (!test.captureAt.some((at) => at.run === run && at.tick === tick)) return;
  paint();
  test.captures[`${run}:${tick}`] = context.getImageData(0, 0, kWidth, kHeight).data;
}

// A picture taken at a tick, as base64 of its RGB bytes (taken out of
// captures: the test reads each once).
test.takeCapture = (key) => {
  const rgba = test.captures[key];
  delete test.captures[key];
  const rgb = new Uint8Array(kWidth * kHeight * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
  }
  let binary = "";
  for (let i = 0; i < rgb.length; i += 0x8000) binary += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
  return btoa(binary);
};

window.Module = {
  arguments: commandWords(),
  // Following, the program waits for the runs the page hands it.
  noInitialRun: following,
  print: (text) => consoleWrite(text.replace(/\r$/, "") + "\n"),
  printErr: (text) => consoleWrite(text.replace(/\r$/, "") + "\n"),
  onRuntimeInitialized: () => {
    life.start();
    if (follower) follower.start();
  },
  onAbort: (what) => {
    life.aborted = true;  // the journal stays for the next load
    consoleWrite(`zerath failed: ${what}\n`);
    if (life.phase !== Phase.ended) programEnded(1);
  },
  page: {
    showFrame, openCanvas, closeCanvas,
    keyWaiting: () => life.keys.length > 0,
    takeKey: () => (life.keys.length ? life.keys.shift() : 0),
    waitForKey,
    keyWait,
    say: (line) => skyWords.say(line),
    quitting: () => life.quitting,
    shown: skyShown,
    tone: (hz) => speaker.tone(hz),
    consoleClear: () => consoleLines.clear(),
    consoleWrite,
    consoleReadLine,
    takeLine: () => life.line,
    consoleWaitKey,
    sleepUntil,
    yieldNow,
    seedText: () => params.get("seed"),
    followText: () => (following ? "1" : null),
    keepInJournal,
    storeBlock,
    storeRecord,
    takeStoreReason: () => life.storeReason,
    holdsAt,
    hold,
    programEnded,
  },
};

window.addEventListener("keydown", onKeyDown);
consoleInput.addEventListener("keydown", onConsoleEnter);
window.addEventListener("pagehide", goingAway);
document.addEventListener("visibilitychange", onVisibilityChange);
window.addEventListener("resize", rescale);
// A notice above the sky takes room from it.
new MutationObserver(rescale).observe(document.getElementById("notices"), { childList: true });
window.addEventListener("orientationchange", rescale);
if (screen.orientation) screen.orientation.addEventListener("change", rescale);
document.addEventListener("fullscreenchange", rescale);
canvas.addEventListener("pointerdown", onSkyPointer);
document.addEventListener("pointerdown", onPagePointer);
document.getElementById("fullscreen").addEventListener("click", () => {
  toggleFullScreen();
  canvas.focus();
});
document.getElementById("restart").addEventListener("click", () => location.reload());
document.getElementById("options").addEventListener("submit", startWithOptions);
document.getElementById("args-shown").textContent = commandWords().join(" ") || "(none)";
document.body.classList.toggle("following", following);
if (following) new ResizeObserver(rescale).observe(document.getElementById("follow"));
showSaveName();
keepKeysHelp(document.getElementById("help"), document.getElementById("help-link"));
keepNightMode(document.getElementById("night"));
if (store) keepStorageLine(document.getElementById("storage-line"), store);
rescale();
if (journal) {
  journal.recoverOthers(store, kDefaultName).then(() => {
    test.recovered = true;
  });
}
watchRatio();

if (!following) keepSiteOffline();

const script = document.createElement("script");
script.src = "zerath.js";
document.body.append(script);
