// A stand-in for zerath-class's room as a follower sees it, for testing the
// follower page on its own: the page's site under /sky/ (with the program
// the test gives in place of zerath.js), the participants' API (join with
// the room's code and a cookie, state, answer, results, ping) and the event
// stream with its run, tick, end and pong events.  Its trainer is a clock:
// a run started at server time T0 shows tick N at T0 + 10 (N - 1) ms, and
// the stream says so at tick 1 and every 25 ticks, as the class server does.
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const kTypes = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8", ".wasm": "application/wasm", ".png": "image/png",
  ".webmanifest": "application/manifest+json" };
const kAnchorEvery = 25;

export async function startRoom(siteDir, programFile) {
  const code = crypto.randomBytes(3).toString("hex").toUpperCase();
  const byToken = new Map();
  const streams = new Set();
  const requests = [];
  const room = { open: false, line: "Watch the sky", version: 1, ended: false };
  let run = null;  // {run, start, at, end: {tick, how} | null}
  let runs = 0;
  let anchorTimer = null;
  // The server's monotonic clock, and the same moment as a wall clock.
  const now = () => performance.now();
  const wall = (at) => performance.timeOrigin + at;

  const tickAt = (at) => Math.floor((at - run.at) / 10) + 1;

  function stateFor(participant) {
    if (!participant) return { joined: false, line: "Join the room", open: false, answer: null, results: false, version: 0 };
    return {
      joined: true, name: participant.name, line: room.line, open: room.open,
      answer: room.open ? participant.answer : null, results: room.ended && participant.answers.length > 0,
      version: room.version + participant.answers.length,
    };
  }

  const sse = (client, name, data) => client.response.write(`event: ${name}\ndata: ${JSON.stringify(data)}\n\n`);
  const toAll = (name, data) => {
    for (const client of streams) sse(client, name, data);
  };
  const publish = () => {
    for (const client of streams) sse(client, "state", stateFor(client.participant));
  };

  function participantOf(request) {
    const match = /(?:^|;\s*)zerath_class=([0-9a-f]+)/.exec(request.headers.cookie || "");
    return match ? byToken.get(match[1]) : undefined;
  }

  const send = (response, status, body, headers = {}) => {
    response.writeHead(status, { "Content-Type": "application/json", "Cache-Control": "no-store", ...headers });
    response.end(JSON.stringify(body));
  };

  const readForm = (request) => new Promise((resolve) => {
    let body = "";
    request.on("data", (chunk) => { body += chunk; });
    request.on("end", () => resolve(new URLSearchParams(body)));
  });

  const handlers = {
    "POST /api/join": async (request, response) => {
      const known = participantOf(request);
      if (known) return send(response, 200, { ok: true, state: stateFor(known) });
      const form = await readForm(request);
      if (form.get("room") !== code) return send(response, 403, { error: "Scan the QR code on the screen to join: it carries the room's code." });
      const name = (form.get("name") || "").trim();
      if (name === "") return send(response, 400, { error: "A name has 1 to 24 printable characters." });
      const token = crypto.randomBytes(16).toString("hex");
      const participant = { name, token, answers: [], answer: null };
      byToken.set(token, participant);
      send(response, 200, { ok: true, state: stateFor(participant) },
        { "Set-Cookie": `zerath_class=${token}; HttpOnly; SameSite=Strict; Path=/; Max-Age=86400` });
    },
    "GET /api/state": (request, response) => send(response, 200, stateFor(participantOf(request))),
    "POST /api/answer": async (request, response) => {
      const participant = participantOf(request);
      if (!participant) return send(response, 401, { error: "Join first: this device is not known here." });
      const estimate = (await readForm(request)).get("estimate") || "";
      if (!room.open) return send(response, 409, { error: "Nothing is open for an answer now." });
      participant.answer = estimate;
      participant.answers.push(estimate);
      send(response, 200, { ok: true, state: stateFor(participant) });
      publish();
    },
    "GET /api/results": (request, response) => {
      const participant = participantOf(request);
      if (!participant) return send(response, 404, { error: "Your results are ready when the trainer ends the session." });
      response.writeHead(200, { "Content-Type": "text/plain; charset=utf-8",
        "Content-Disposition": `attachment; filename="${participant.name}.txt"` });
      response.end(`results of ${participant.name}: ${participant.answers.join(" ")}\r\n`);
    },
    "POST /api/ping": async (request, response) => {
      const participant = participantOf(request);
      if (!participant) return send(response, 401, { error: "Join first: this device is not known here." });
      const t = Number((await readForm(request)).get("t"));
      send(response, 200, { ok: true });
      for (const client of streams) if (client.participant === participant) sse(client, "pong", { t, at: now() });
    },
    "GET /api/events": (request, response) => {
      response.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-store" });
      const client = { response, participant: participantOf(request) };
      streams.add(client);
      sse(client, "state", stateFor(client.participant));
      // A run under way: its start and its latest anchor at once.
      if (run && !run.end) {
        sse(client, "run", { run: run.run, start: run.start });
        const tick = Math.max(1, Math.floor((tickAt(now()) - 1) / kAnchorEvery) * kAnchorEvery);
        sse(client, "tick", { run: run.run, tick, at: run.at + (tick - 1) * 10 });
      }
      request.on("close", () => streams.delete(client));
    },
  };

  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://x");
    requests.push(`${request.method} ${url.pathname}`);
    const handler = handlers[`${request.method} ${url.pathname}`];
    if (handler) return handler(request, response);
    if (request.method === "GET" && url.pathname === "/sky") {
      response.writeHead(302, { Location: `/sky/?room=${url.searchParams.get("room") || ""}&follow=1` });
      return response.end();
    }
    const name = url.pathname.replace(/^\/sky\//, "/").replace(/\/$/, "/index.html");
    if (request.method !== "GET" || !url.pathname.startsWith("/sky/")) return send(response, 404, { error: "Not found." });
    const file = name === "/zerath.js" ? programFile : path.join(siteDir, path.normalize(name));
    if (file !== programFile && !file.startsWith(siteDir)) return send(response, 404, { error: "Not found." });
    fs.readFile(file, (error, data) => {
      if (error) return send(response, 404, { error: "Not found." });
      response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream" });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;

  function anchor() {
    const tick = tickAt(now());
    const at = run.at + (tick - 1) * 10;
    toAll("tick", { run: run.run, tick, at });
  }

  return {
    code,
    url: `${base}/sky?room=${code}`,
    base,
    requests,
    participants: () => [...byToken.values()],
    // The trainer starts a run; its start object is what the program is given.
    startRun(kind) {
      run = { run: ++runs, start: { run: runs, kind, seed: String(1000 + runs) }, at: now(), end: null };
      toAll("run", { run: run.run, start: run.start });
      toAll("tick", { run: run.run, tick: 1, at: run.at });
      anchorTimer = setInterval(anchor, kAnchorEvery * 10);
      return run.run;
    },
    // The trainer's tick now, and at a wall-clock time (ms since the epoch).
    trainerTick: () => tickAt(now()),
    trainerTickAtWall: (w) => tickAt(w - performance.timeOrigin),
    endRun(how) {
      clearInterval(anchorTimer);
      run.end = { tick: tickAt(now()), how };
      toAll("end", { run: run.run, tick: run.end.tick, how });
      return run.end.tick;
    },
    openAnswers(line) {
      room.open = true;
      room.line = line;
      ++room.version;
      publish();
    },
    closeAnswers(line) {
      room.open = false;
      room.line = line;
      ++room.version;
      publish();
    },
    endSession() {
      room.ended = true;
      room.line = "The session has ended: your results are ready";
      ++room.version;
      publish();
    },
    wall,
    close() {
      clearInterval(anchorTimer);
      for (const client of streams) client.response.end();
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
