// The participant's page of a zerath class: join with a name, follow the
// room's state line and answer on the keypad. The server composes every text
// about the room and decides what it takes; the page shows what it is told,
// always as text, and sends what the participant typed.
//
// Updates come as Server-Sent Events on /api/events; while the stream is
// down the page asks /api/state every 2 s, and tries the stream again.
"use strict";

// The program's own rule for a typed estimate (the table of cases in
// tests/data/number_entry_cases.json holds every copy to it): Backspace
// takes the last character back; a digit or a point is added while the
// field holds fewer than five, and a comma is the point; any other key
// changes nothing. A second point stays, and the estimate is refused.
const kEntryLength = 5;

function applyEntryKey(text, key) {
  if (key === "Backspace" || key === "\b") return text.slice(0, -1);
  const c = key === "," ? "." : key;
  const taken = c === "." || (c.length === 1 && c >= "0" && c <= "9");
  return taken && text.length < kEntryLength ? text + c : text;
}

// What the field holds after these characters were typed into it empty.
function entryText(typed) {
  return [...typed].reduce(applyEntryKey, "");
}

(() => {
  // Read outside a page too, by the rule's test.
  if (typeof document === "undefined") return;
  const kPollMs = 2000;
  const kStreamRetryMs = 30000; // for a stream that has never delivered
  const kNoConnection = "No connection to the room: trying again.";
  // The room's code, from the address of the QR code on the projector; the
  // server takes a join only with it.
  const roomCode = new URLSearchParams(window.location.search).get("room") || "";

  const $ = (id) => document.getElementById(id);
  const stateLine = $("state");
  const messageLine = $("message");
  const marksList = $("marks");
  const joinForm = $("join-form");
  const nameField = $("name");
  const joinButton = $("join");
  const joinError = $("join-error");
  const answering = $("answering");
  const who = $("who");
  const field = $("estimate");
  const feedback = $("feedback");
  const keypad = $("keypad");
  const resultsPlace = $("results-place");
  const connection = $("connection");

  let shown = null; // the last STATE put on the page
  let stream = null;
  let streamDelivered = false; // the current stream has sent a state
  let streamAttemptAt = 0;
  let pollTimer = null;
  let sending = false;

  // ---- Showing a state --------------------------------------------------

  // A state may arrive late, from a poll that crossed a newer event; the
  // version orders them. An authoritative state (the first of a new stream,
  // an answer to a direct question) is taken whatever its version, so that a
  // restarted server, which counts again from the start, is followed.
  function accept(state, authoritative) {
    if (!state || typeof state !== "object") return;
    if (!authoritative && shown && shown.joined === state.joined &&
        Number(state.version) < Number(shown.version)) return;
    const previous = shown;
    shown = state;
    render(state, previous);
  }

  function text(value) {
    return value === undefined || value === null ? "" : String(value);
  }

  function answerNote(state) {
    return state.open && state.answer !== null && state.answer !== undefined
      ? `Received: ${state.answer}` : "";
  }

  function render(state, previous) {
    stateLine.textContent = text(state.line);
    const message = text(state.message);
    messageLine.textContent = message;
    messageLine.hidden = message === "";
    showMarks(Array.isArray(state.marks) ? state.marks : []);

    const joined = state.joined === true;
    joinForm.hidden = joined;
    answering.hidden = !joined;
    document.body.dataset.phase = text(state.phase);
    document.body.classList.toggle("open", state.open === true);
    if (joined) who.textContent = `Joined as ${text(state.name)}`;

    // What is open, or this participant's answer to it, changed: the old
    // acknowledgement or refusal no longer speaks about it.
    if (!previous || previous.open !== state.open || previous.line !== state.line ||
        previous.answer !== state.answer || previous.joined !== state.joined)
      setFeedback(answerNote(state), false);

    showResultsLink(joined && state.results === true);
  }

  // After a continuous test: the truth, the participant's estimate and its
  // error at each mark, one line each, as the server wrote them.
  function showMarks(lines) {
    const items = lines.map((line) => {
      const item = document.createElement("li");
      item.textContent = text(line);
      return item;
    });
    marksList.replaceChildren(...items);
    marksList.hidden = items.length === 0;
  }

  function setFeedback(sentence, isError) {
    feedback.textContent = sentence;
    feedback.classList.toggle("error", isError);
  }

  function showResultsLink(available) {
    const link = $("my-results");
    if (!available) {
      if (link) link.remove();
      return;
    }
    if (link) return;
    const made = document.createElement("a");
    made.id = "my-results";
    made.href = "/api/results";
    made.setAttribute("download", "");
    made.textContent = "Download your results";
    resultsPlace.append(made);
  }

  function setConnected(connected) {
    connection.textContent = connected ? "" : kNoConnection;
    connection.hidden = connected;
  }

  // ---- Talking to the server -------------------------------------------

  // POSTs a form; resolves to {ok, status, body} or {ok: false, error}. Every
  // refusal of the server carries a sentence meant to be shown as it stands.
  async function post(path, fields) {
    let response;
    try {
      response = await fetch(path, {
        method: "POST", body: new URLSearchParams(fields), cache: "no-store",
        credentials: "same-origin",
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

  async function askState() {
    try {
      const response = await fetch("/api/state", { cache: "no-store", credentials: "same-origin" });
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const state = await response.json();
      setConnected(true);
      accept(state, !streamDelivered);
      return true;
    } catch {
      setConnected(false);
      return false;
    }
  }

  function openStream() {
    if (typeof EventSource !== "function") {
      startPolling();
      return;
    }
    if (stream) stream.close();
    const source = new EventSource("/api/events");
    stream = source;
    streamDelivered = false;
    streamAttemptAt = Date.now();
    let first = true;
    source.addEventListener("state", (event) => {
      if (stream !== source) return;
      let state;
      try {
        state = JSON.parse(event.data);
      } catch {
        return;
      }
      streamDelivered = true;
      stopPolling();
      setConnected(true);
      accept(state, first);
      first = false;
    });
    source.addEventListener("error", () => {
      if (stream !== source) return;
      // The browser would retry on its own, or not at all after a refusal;
      // polling keeps the page current either way.
      const delivered = streamDelivered;
      source.close();
      stream = null;
      streamDelivered = false;
      if (delivered) streamAttemptAt = 0; // it worked: try again at the next poll
      startPolling();
    });
  }

  function startPolling() {
    if (pollTimer !== null) return;
    pollTimer = setInterval(poll, kPollMs);
  }

  function stopPolling() {
    if (pollTimer === null) return;
    clearInterval(pollTimer);
    pollTimer = null;
  }

  async function poll() {
    const reached = await askState();
    if (reached && !stream && Date.now() - streamAttemptAt >= kStreamRetryMs) openStream();
  }

  // After a join (or the loss of this participant) the stream must be opened
  // again: the server knows the participant by the cookie it sent with it.
  function restartStream() {
    if (stream) stream.close();
    stream = null;
    streamDelivered = false;
    openStream();
    startPolling(); // until the new stream delivers
  }

  // ---- Joining ----------------------------------------------------------

  async function join(event) {
    event.preventDefault();
    if (joinButton.disabled) return;
    joinButton.disabled = true;
    joinError.textContent = "";
    const reply = await post("/api/join", { name: nameField.value, room: roomCode });
    joinButton.disabled = false;
    if (!reply.ok) {
      joinError.textContent = reply.error;
      return;
    }
    accept(reply.body.state, true);
    restartStream();
  }

  // ---- The estimate -----------------------------------------------------

  function press(key) {
    if (key === "Enter") {
      send();
    } else if (key === "Backspace") {
      field.value = field.value.slice(0, -1);
    } else if (key === "Escape") {
      field.value = "";
    } else if (key.length === 1) {
      field.value = applyEntryKey(field.value, key);
    }
  }

  async function send() {
    const estimate = field.value;
    if (sending) return;
    if (estimate === "") {
      setFeedback("Type your estimate first.", true);
      return;
    }
    sending = true;
    $("send").disabled = true;
    setFeedback("Sending\u2026", false);
    const reply = await post("/api/answer", { estimate });
    sending = false;
    $("send").disabled = false;
    if (!reply.ok) {
      setFeedback(reply.error, true);
      if (reply.status === 401) {
        await askState();
        restartStream();
      }
      return;
    }
    if (field.value === estimate) field.value = "";
    accept(reply.body.state, false);
    setFeedback(answerNote(shown) || `Received: ${estimate}`, false);
  }

  // ---- Wiring -----------------------------------------------------------

  joinForm.addEventListener("submit", join);

  keypad.addEventListener("click", (event) => {
    const button = event.target.closest("button[data-key]");
    if (button && !button.disabled) press(button.dataset.key);
  });

  // A physical keyboard types into the field as usual; what it cannot hold
  // is taken out again.
  field.addEventListener("input", () => {
    const value = entryText(field.value);
    if (value !== field.value) field.value = value;
  });
  field.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      event.preventDefault();
      send();
    }
  });

  // Keys typed while no text field has the focus (after a tap on the keypad,
  // say) go to the estimate, so that Enter does not press the last button.
  document.addEventListener("keydown", (event) => {
    if (answering.hidden || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.target instanceof HTMLInputElement) return;
    const key = event.key === "," ? "." : event.key;
    if (!/^[0-9.]$/.test(key) && !["Enter", "Backspace", "Escape"].includes(key)) return;
    event.preventDefault();
    press(key);
  });

  // A phone that slept or lost the network: catch up at once.
  function wake() {
    if (document.hidden) return;
    askState();
    if (!stream) openStream();
  }
  document.addEventListener("visibilitychange", wake);
  window.addEventListener("online", wake);
  window.addEventListener("pageshow", (event) => {
    if (event.persisted) wake();
  });

  // The join form appears only once the server said this device has not
  // joined, so a returning participant never sees it.
  askState().then((reached) => {
    if (!reached) startPolling();
    openStream();
  });
})();
