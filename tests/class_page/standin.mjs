// A stand-in for zerath-class's participant server, for testing the page on
// its own: the same HTTP interface and texts, the page's three files from
// tools/class/site under a strict Content-Security-Policy, and a room the
// test drives by calling its methods instead of pressing the trainer's keys.
// Its results block is a placeholder, not the program's layout.
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const kFiles = {
  "/": ["index.html", "text/html; charset=utf-8"],
  "/participant.js": ["participant.js", "text/javascript; charset=utf-8"],
  "/participant.css": ["participant.css", "text/css; charset=utf-8"],
};

function printableName(name) {
  const characters = [...name];
  return characters.length >= 1 && characters.length <= 24 &&
    characters.every((c) => c.codePointAt(0) >= 0x20 && c.codePointAt(0) !== 0x7f);
}

function errorText(estimate, truth) {
  const percent = Math.round((100 * (estimate - truth)) / truth);
  return percent === 0 ? "0 %" : `${percent < 0 ? "\u2212" : "+"}${Math.abs(percent)} %`;
}

export async function startStandIn(siteDir) {
  const files = Object.fromEntries(Object.entries(kFiles).map(([route, [file, type]]) =>
    [route, { body: fs.readFileSync(path.join(siteDir, file)), type }]));
  const byToken = new Map();
  const byName = new Map();
  const streams = new Set();
  // phase "watch" | "answer" | "closed" | "mark" | "ended"; test counts the
  // single tests, mark the marks of the continuous test; entry names what is
  // open, and the answers to it.
  const room = { phase: "watch", test: 0, mark: 0, entry: "", truth: 23.4, version: 1 };
  const requests = [];
  const roomCode = crypto.randomBytes(3).toString("hex").toUpperCase();

  function lineFor(participant) {
    if (room.phase === "answer") return `Test ${room.test}: your estimate`;
    if (room.phase === "mark")
      return `Continuous test: mark ${String(room.mark - 1).padStart(2, "0")}:30:00 \u2014 your estimate now`;
    if (room.phase === "closed") {
      const answer = participant.answers[`t${room.test}`];
      const said = answer === undefined ? "you gave no answer"
        : `you said ${answer} (${errorText(Number(answer), room.truth)})`;
      return `Test ${room.test} closed: the rate was ${room.truth.toFixed(1)} per second, ${said}`;
    }
    if (room.phase === "ended") return hasBlock(participant) ? "The session has ended: your results are ready"
      : "The session has ended";
    return "Watch the sky";
  }

  function isOpen() {
    return room.phase === "answer" || room.phase === "mark";
  }

  function hasBlock(participant) {
    return room.phase === "ended" && Object.keys(participant.answers).length > 0;
  }

  function stateFor(participant) {
    if (!participant) {
      return { joined: false, phase: room.phase, line: "Join the room", open: false, answer: null,
        results: false, version: 0 };
    }
    const state = {
      joined: true, name: participant.name, phase: room.phase, line: lineFor(participant),
      open: isOpen(), answer: isOpen() ? participant.answers[room.entry] ?? null : null,
      results: hasBlock(participant), version: room.version + participant.version,
    };
    if (participant.message) state.message = participant.message;
    if (participant.marks) state.marks = participant.marks;
    return state;
  }

  function participantOf(request) {
    const match = /(?:^|;\s*)zerath_class=([0-9a-f]+)/.exec(request.headers.cookie || "");
    return match ? byToken.get(match[1]) : undefined;
  }

  function send(response, status, body, headers = {}) {
    response.writeHead(status, { "Content-Type": "application/json", "Cache-Control": "no-store", ...headers });
    response.end(JSON.stringify(body));
  }

  function publish() {
    for (const client of streams)
      client.response.write(`event: state\ndata: ${JSON.stringify(stateFor(client.participant))}\n\n`);
  }

  function readForm(request) {
    return new Promise((resolve) => {
      let body = "";
      request.on("data", (chunk) => { body += chunk; });
      request.on("end", () => resolve(new URLSearchParams(body)));
    });
  }

  async function join(request, response) {
    const existing = participantOf(request);
    if (existing) return send(response, 200, { ok: true, state: stateFor(existing) });
    const form = await readForm(request);
    if (form.get("room") !== roomCode)
      return send(response, 403, { error: "Scan the QR code on the screen to join: it carries the room's code." });
    const name = (form.get("name") || "").trim();
    if (!printableName(name)) return send(response, 400, { error: "A name has 1 to 24 printable characters." });
    if (byName.has(name)) return send(response, 409, { error: `The name ${name} is taken: choose another.` });
    const token = crypto.randomBytes(16).toString("hex");
    const participant = { name, token, answers: {}, version: 0, message: null };
    byToken.set(token, participant);
    byName.set(name, participant);
    send(response, 200, { ok: true, state: stateFor(participant) },
      { "Set-Cookie": `zerath_class=${token}; HttpOnly; SameSite=Strict; Path=/; Max-Age=86400` });
  }

  async function answer(request, response) {
    const participant = participantOf(request);
    if (!participant) return send(response, 401, { error: "Join first: this device is not known here." });
    const estimate = (await readForm(request)).get("estimate") || "";
    const value = Number(estimate.replace(",", "."));
    if (!/^[0-9]*[.,]?[0-9]*$/.test(estimate) || estimate === "" || !(value >= 0 && value < 1000))
      return send(response, 400, { error: "An estimate is a number from 0 to below 1000." });
    if (!isOpen()) {
      const error = room.phase === "closed" ? `Test ${room.test} is closed: your answer was not taken.`
        : "Nothing is open for an answer now.";
      return send(response, 409, { error });
    }
    participant.answers[room.entry] = String(value);
    ++participant.version;
    send(response, 200, { ok: true, state: stateFor(participant) });
    publish();
  }

  function events(request, response) {
    response.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-store" });
    const client = { response, participant: participantOf(request) };
    streams.add(client);
    response.write(`event: state\ndata: ${JSON.stringify(stateFor(client.participant))}\n\n`);
    request.on("close", () => streams.delete(client));
  }

  function results(request, response) {
    const participant = participantOf(request);
    if (!participant || !hasBlock(participant))
      return send(response, 404, { error: "Your results are ready when the trainer ends the session." });
    response.writeHead(200, {
      "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-store",
      "Content-Disposition": `attachment; filename="${participant.name}.txt"`,
    });
    response.end(blockOf(participant));
  }

  function blockOf(participant) {
    const rows = Object.values(participant.answers)
      .map((estimate) => `${room.truth.toFixed(1)} | ${Number(estimate).toFixed(1)} |\r\n`);
    return `results of ${participant.name}\r\n${rows.join("")}`;
  }

  const server = http.createServer((request, response) => {
    const route = new URL(request.url, "http://x").pathname;
    requests.push(`${request.method} ${route}`);
    const file = kFiles[route] && files[route];
    if (request.method === "GET" && file) {
      response.writeHead(200, { "Content-Type": file.type, "Content-Security-Policy": "default-src 'self'" });
      return response.end(file.body);
    }
    const handlers = {
      "POST /api/join": join, "POST /api/answer": answer, "GET /api/state":
        (q, r) => send(r, 200, stateFor(participantOf(q))),
      "GET /api/events": events, "GET /api/results": results,
    };
    const handler = handlers[`${request.method} ${route}`];
    if (handler) return handler(request, response);
    send(response, 404, { error: "Not found." });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));

  function change(update) {
    Object.assign(room, update);
    ++room.version;
    publish();
  }

  return {
    url: `http://127.0.0.1:${server.address().port}/?room=${roomCode}`,
    bareUrl: `http://127.0.0.1:${server.address().port}/`,
    requests,
    openTest: () => change({ phase: "answer", test: room.test + 1, entry: `t${room.test + 1}` }),
    closeTest: () => change({ phase: "closed" }),
    nextMark: () => change({ phase: "mark", mark: room.mark + 1, entry: `m${room.mark + 1}` }),
    // Each participant is told how many minutes had no answer.
    endContinuous: async () => {
      for (const participant of byName.values()) {
        let missing = 0;
        for (let m = 1; m <= room.mark; ++m) missing += participant.answers[`m${m}`] === undefined;
        if (missing === 1) participant.message = "1 minute had no answer and was left out of your results.";
        if (missing > 1) participant.message = `${missing} minutes had no answer and were left out of your results.`;
        participant.marks = [];
        for (let m = 1; m <= room.mark; ++m) {
          const said = participant.answers[`m${m}`];
          participant.marks.push(`0${m - 1}:30:00: the rate was 10.0, ` +
            (said === undefined ? "you gave no answer" : `you said ${said}`));
        }
      }
      change({ phase: "watch" });
    },
    end: async () => change({ phase: "ended" }),
    blockOf: (name) => blockOf(byName.get(name)),
    // Every event stream ends, as when the network went away.
    dropStreams: () => {
      for (const client of streams) client.response.destroy();
      streams.clear();
    },
    close: () => {
      for (const client of streams) client.response.end();
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
