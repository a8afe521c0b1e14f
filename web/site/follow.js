// The page as a participant of a zerath class at home (page.js starts it
// with ?follow=1 in the address, or under /sky/ where the class server
// serves the page): it joins the room as the phone page does (the same
// /api/join and cookie: a device that joined already is known again),
// follows the room's state line, answers on the keypad or the keyboard, and
// draws the trainer's sky itself, run by run, from what the room's event
// stream says (follow_sky.js), in step with the trainer's clock
// (follow_clock.js).  The server composes every text about the room; the
// page shows what it is told, always as text.
//
// The follower never runs the program's menu, registers no service worker
// and keeps nothing in the page's own results storage.
import { ClockSync } from "./follow_clock.js";
import { SkyFollower } from "./follow_sky.js";

// The program's rule for a typed estimate, as the phone page has it: a
// digit or a point while the field holds fewer than five, a comma is the
// point, Backspace takes the last character back.
const kEntryLength = 5;

export function applyEntryKey(text, key) {
  if (key === "Backspace" || key === "\b") return text.slice(0, -1);
  const c = key === "," ? "." : key;
  const taken = c === "." || (c.length === 1 && c >= "0" && c <= "9");
  return taken && text.length < kEntryLength ? text + c : text;
}

export function entryText(typed) {
  return [...typed].reduce(applyEntryKey, "");
}

const kPollMs = 2000;
const kStreamRetryMs = 30000;  // for a stream that has never delivered
const kNoConnection = "No connection to the room: trying again.";
// The clock's pings: a burst when the stream opens, then a few now and
// then, so that the best of the recent round trips is always at hand.
const kFirstPings = 8;
const kLaterPings = 4;
const kPingGapMs = 150;
const kResyncMs = 20000;

export class Follower {
  // elements: the page's parts by name (index.html's #follow and #behind);
  // program: the program's follow calls; hooks: {opened(): the sky is up,
  // framed(run, tick, behind, stopped): after each frame, the tick computed
  // last, whether it is shown (not behind) and whether it was one that had
  // to be shown on its own (stopAt); ended(run, tick): the run ended there;
  // stopAt(run, after): follow_sky.js}.
  constructor(elements, program, hooks) {
    this.$ = elements;
    this.hooks = hooks;
    this.roomCode = new URLSearchParams(location.search).get("room") || "";
    this.clock = new ClockSync();
    this.sky = new SkyFollower(program, this.clock, () => performance.now(), hooks.stopAt);
    this.shown = null;  // the last room state put on the page
    this.stream = null;
    this.streamDelivered = false;
    this.streamAttemptAt = 0;
    this.pollTimer = null;
    this.pingTimer = null;
    this.sending = false;
    this.skyOpen = false;
  }

  start() {
    this.$.joinForm.addEventListener("submit", (event) => this.join(event));
    this.$.field.addEventListener("input", () => {
      const value = entryText(this.$.field.value);
      if (value !== this.$.field.value) this.$.field.value = value;
    });
    this.$.field.addEventListener("keydown", (event) => {
      if (event.key !== "Enter") return;
      event.preventDefault();
      this.send();
    });
    this.$.send.addEventListener("click", () => this.send());
    const wake = () => {
      if (document.hidden) return;
      this.askState();
      if (!this.stream) this.openStream();
    };
    document.addEventListener("visibilitychange", wake);
    window.addEventListener("online", wake);
    // The join form appears only once the server said this device has not
    // joined, so a returning participant never sees it.
    this.askState().then((reached) => {
      if (!reached) this.startPolling();
      this.openStream();
    });
    const frame = () => {
      this.frame();
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }

  // ---- the sky ----------------------------------------------------------

  // A hidden page computes nothing (where the browser still gives it
  // frames): it catches up once it is shown again.
  frame() {
    if (!this.sky.following || document.hidden) return;
    this.sky.frame();
    this.showBehind(this.sky.behind);
    this.hooks.framed(this.sky.run, this.sky.shown, this.sky.behind, this.sky.stopped);
  }

  showBehind(behind) {
    this.$.behind.hidden = !behind;
  }

  onRun(data) {
    if (!this.sky.runStarted(data)) return;
    if (!this.skyOpen) {
      this.skyOpen = true;
      this.hooks.opened();
    }
    this.showBehind(false);
  }

  onEnd(data) {
    if (!this.sky.runEnded(data)) return;
    this.showBehind(false);
    this.hooks.framed(this.sky.run, this.sky.shown, false, false);
    this.hooks.ended(this.sky.run, this.sky.shown);
  }

  // ---- the clock --------------------------------------------------------

  pings(count) {
    let left = count;
    const ping = () => {
      if (left-- <= 0 || !this.joined()) return;
      this.post("/api/ping", { t: String(performance.now()) });
      setTimeout(ping, kPingGapMs);
    };
    ping();
  }

  // A stream of a participant has opened: the pongs come on it from now on.
  startPinging() {
    this.pings(kFirstPings);
    if (this.pingTimer === null) this.pingTimer = setInterval(() => this.pings(kLaterPings), kResyncMs);
  }

  onPong(data) {
    this.clock.pong(Number(data.t), Number(data.at), performance.now());
  }

  // ---- the room's state -------------------------------------------------

  joined() {
    return this.shown !== null && this.shown.joined === true;
  }

  // A state may arrive late, from a poll that crossed a newer event; the
  // version orders them.  An authoritative one (the first of a stream, an
  // answer to a direct question) is taken whatever its version.
  accept(state, authoritative) {
    if (!state || typeof state !== "object") return;
    const shown = this.shown;
    if (!authoritative && shown && shown.joined === state.joined &&
        Number(state.version) < Number(shown.version)) return;
    this.shown = state;
    this.render(state, shown);
  }

  render(state, previous) {
    const { $ } = this;
    $.state.textContent = text(state.line);
    const message = text(state.message);
    $.message.textContent = message;
    $.message.hidden = message === "";
    const marks = (Array.isArray(state.marks) ? state.marks : []).map((line) => {
      const item = document.createElement("li");
      item.textContent = text(line);
      return item;
    });
    $.marks.replaceChildren(...marks);
    $.marks.hidden = marks.length === 0;
    const joined = state.joined === true;
    $.joinForm.hidden = joined;
    $.answering.hidden = !joined;
    document.body.dataset.phase = text(state.phase);
    document.body.classList.toggle("open", state.open === true);
    if (joined) $.who.textContent = `Joined as ${text(state.name)}`;
    // What is open, or the answer to it, changed: the old acknowledgement
    // or refusal no longer speaks about it.
    if (!previous || previous.open !== state.open || previous.line !== state.line ||
        previous.answer !== state.answer || previous.joined !== state.joined)
      this.setFeedback(answerNote(state), false);
    this.showResultsLink(joined && state.results === true);
  }

  setFeedback(sentence, isError) {
    this.$.feedback.textContent = sentence;
    this.$.feedback.classList.toggle("error", isError);
  }

  showResultsLink(available) {
    const link = this.$.resultsPlace.querySelector("a");
    if (!available) {
      if (link) link.remove();
      return;
    }
    if (link) return;
    const made = document.createElement("a");
    made.id = "follow-results";
    made.href = "/api/results";
    made.setAttribute("download", "");
    made.textContent = "Download your results";
    this.$.resultsPlace.append(made);
  }

  setConnected(connected) {
    this.$.connection.textContent = connected ? "" : kNoConnection;
    this.$.connection.hidden = connected;
  }

  // ---- talking to the room ----------------------------------------------

  // POSTs a form; resolves to {ok, status, body} or {ok: false, error}.
  async post(path, fields) {
    let response;
    try {
      response = await fetch(path, {
        method: "POST", body: new URLSearchParams(fields), cache: "no-store", credentials: "same-origin",
      });
    } catch {
      return { ok: false, status: 0, error: "No connection to the room: try again." };
    }
    let body = null;
    try {
      body = await response.json();
    } catch {
      body = null;
    }
    if (response.ok && body && body.ok) return { ok: true, status: response.status, body };
    const error = body && typeof body.error === "string" ? body.error
      : `The room refused this (HTTP ${response.status}).`;
    return { ok: false, status: response.status, error };
  }

  async askState() {
    try {
      const response = await fetch("/api/state", { cache: "no-store", credentials: "same-origin" });
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const state = await response.json();
      this.setConnected(true);
      this.accept(state, !this.streamDelivered);
      return true;
    } catch {
      this.setConnected(false);
      return false;
    }
  }

  openStream() {
    if (this.stream) this.stream.close();
    const source = new EventSource("/api/events");
    this.stream = source;
    this.streamDelivered = false;
    this.streamAttemptAt = Date.now();
    let first = true;
    const listen = (name, take) => source.addEventListener(name, (event) => {
      if (this.stream !== source) return;
      let data;
      try {
        data = JSON.parse(event.data);
      } catch {
        return;
      }
      if (data && typeof data === "object") take(data);
    });
    listen("state", (state) => {
      this.streamDelivered = true;
      this.stopPolling();
      this.setConnected(true);
      this.accept(state, first);
      if (first && this.joined()) this.startPinging();
      first = false;
    });
    listen("run", (data) => this.onRun(data));
    listen("tick", (data) => this.sky.tick(data));
    listen("end", (data) => this.onEnd(data));
    listen("pong", (data) => this.onPong(data));
    source.addEventListener("error", () => {
      if (this.stream !== source) return;
      // The browser would retry on its own, or not at all after a refusal;
      // polling keeps the page current either way.
      const delivered = this.streamDelivered;
      source.close();
      this.stream = null;
      this.streamDelivered = false;
      if (delivered) this.streamAttemptAt = 0;
      this.startPolling();
    });
  }

  startPolling() {
    if (this.pollTimer === null) this.pollTimer = setInterval(() => this.poll(), kPollMs);
  }

  stopPolling() {
    if (this.pollTimer === null) return;
    clearInterval(this.pollTimer);
    this.pollTimer = null;
  }

  async poll() {
    const reached = await this.askState();
    if (reached && !this.stream && Date.now() - this.streamAttemptAt >= kStreamRetryMs) this.openStream();
  }

  // After a join the stream is opened again: the server knows the
  // participant by the cookie it sent with it.
  restartStream() {
    if (this.stream) this.stream.close();
    this.stream = null;
    this.streamDelivered = false;
    this.openStream();
    this.startPolling();  // until the new stream delivers
  }

  async join(event) {
    event.preventDefault();
    const { $ } = this;
    if ($.joinButton.disabled) return;
    $.joinButton.disabled = true;
    $.joinError.textContent = "";
    const reply = await this.post("/api/join", { name: $.name.value, room: this.roomCode });
    $.joinButton.disabled = false;
    if (!reply.ok) {
      $.joinError.textContent = reply.error;
      return;
    }
    this.accept(reply.body.state, true);
    this.restartStream();
  }

  // ---- the estimate -----------------------------------------------------

  // A key of the keypad or of the keyboard (outside the field).
  press(key) {
    const { field } = this.$;
    if (key === "Enter") this.send();
    else if (key === "Backspace") field.value = field.value.slice(0, -1);
    else if (key === "Escape") field.value = "";
    else if (key.length === 1) field.value = applyEntryKey(field.value, key);
  }

  // A key typed while no text field has the focus goes to the estimate;
  // true when it was taken.
  key(event) {
    if (this.$.answering.hidden || event.ctrlKey || event.altKey || event.metaKey) return false;
    if (event.target instanceof HTMLInputElement) return false;
    const key = event.key === "," ? "." : event.key;
    if (!/^[0-9.]$/.test(key) && !["Enter", "Backspace", "Escape"].includes(key)) return false;
    event.preventDefault();
    this.press(key);
    return true;
  }

  async send() {
    const { $ } = this;
    const estimate = $.field.value;
    if (this.sending) return;
    if (estimate === "") {
      this.setFeedback("Type your estimate first.", true);
      return;
    }
    this.sending = true;
    $.send.disabled = true;
    this.setFeedback("Sending\u2026", false);
    const reply = await this.post("/api/answer", { estimate });
    this.sending = false;
    $.send.disabled = false;
    if (!reply.ok) {
      this.setFeedback(reply.error, true);
      if (reply.status === 401) {
        await this.askState();
        this.restartStream();
      }
      return;
    }
    if ($.field.value === estimate) $.field.value = "";
    this.accept(reply.body.state, false);
    this.setFeedback(answerNote(this.shown) || `Received: ${estimate}`, false);
  }
}

function text(value) {
  return value === undefined || value === null ? "" : String(value);
}

function answerNote(state) {
  return state.open && state.answer !== null && state.answer !== undefined ? `Received: ${state.answer}` : "";
}

// The page's parts that the follower uses, from index.html.
export function followElements() {
  const $ = (id) => document.getElementById(id);
  return {
    state: $("follow-state"), message: $("follow-message"), marks: $("follow-marks"),
    joinForm: $("follow-join"), name: $("follow-name"), joinButton: $("follow-join-button"),
    joinError: $("follow-join-error"), answering: $("follow-answering"), who: $("follow-who"),
    field: $("follow-estimate"), feedback: $("follow-feedback"), send: $("follow-send"),
    resultsPlace: $("follow-results-place"), connection: $("follow-connection"), behind: $("behind"),
  };
}
