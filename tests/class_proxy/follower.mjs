// One scripted follower of a class, in a client's network namespace: the
// participant's requests over HTTPS as a browser's page makes them (same
// origin), its event stream held open, pings for the clock, and no sky.
// Driven by lines of JSON on standard input, it reports on standard output,
// one line of JSON each, what it got, stamped with its clock (milliseconds
// of the machine's monotonic clock, as process.hrtime reads it):
//   {"join":NAME,"room":CODE} [,"forwardedFor":ADDRESS] [,"aside":true]
//                           -> {"joined":NAME,"status":S,"body":TEXT}
//                  a join as a new device; the follower keeps its cookie
//                  (for its stream and answers) unless "aside" says it was
//                  another device of the same address
//   {"stream":true}         -> {"event":NAME,"data":TEXT,"at":MS} for every event
//   {"watchers":COUNT}      -> {"watcher":K,"status":S} once each of COUNT
//                              streams without a cookie has its first event
//   {"closeWatchers":true}  closes them all
//   {"get":PATH} [,"plain":true] -> {"got":PATH,"status":S,"headers":{...}}
//                              (over plain HTTP with "plain")
//   {"ping":COUNT,"every":MS} -> {"pinged":T,"status":S} for each ping
//   {"answer":TEXT}         -> {"answered":TEXT,"status":S,"body":TEXT}
//
//   node follower.mjs URL CA-FILE
import fs from "node:fs";
import http from "node:http";
import https from "node:https";
import readline from "node:readline";

const [url, caFile] = process.argv.slice(2);
const base = new URL(url);
const ca = fs.readFileSync(caFile);
// One kept-alive connection for the requests, as a browser keeps one.
const agent = new https.Agent({ keepAlive: true, maxSockets: 1, ca });
const now = () => Number(process.hrtime.bigint()) / 1e6;
const report = (line) => process.stdout.write(JSON.stringify(line) + "\n");
let cookie = "";

function post(path, body, extra = {}) {
  return new Promise((resolve) => {
    const request = https.request(new URL(path, base), {
      method: "POST",
      agent,
      headers: {
        Origin: base.origin,
        "Content-Type": "application/x-www-form-urlencoded",
        ...(cookie ? { Cookie: cookie } : {}),
        ...extra,
      },
    }, (response) => {
      let text = "";
      response.setEncoding("utf8");
      response.on("data", (chunk) => (text += chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: text }));
    });
    request.on("error", (error) => resolve({ status: 0, headers: {}, body: String(error) }));
    request.end(body);
  });
}

function get(path, plain) {
  const target = new URL(path, base);
  if (plain) target.protocol = "http:";
  return new Promise((resolve) => {
    const request = (plain ? http : https).get(target, plain ? {} : { agent }, (response) => {
      response.resume();
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers }));
    });
    request.on("error", (error) => resolve({ status: 0, headers: { error: String(error) } }));
  });
}

// The stream on a connection of its own; each event as it arrives.
function openStream() {
  const request = https.get(new URL("/api/events", base), { ca, headers: { Cookie: cookie, Accept: "text/event-stream" } },
    (response) => {
      let pending = "";
      response.setEncoding("utf8");
      response.on("data", (chunk) => {
        const at = now();
        pending += chunk;
        for (let end; (end = pending.indexOf("\n\n")) >= 0;) {
          const block = pending.slice(0, end);
          pending = pending.slice(end + 2);
          let name = "message";
          const data = [];
          for (const line of block.split("\n")) {
            if (line.startsWith("event:")) name = line.slice(6).trim();
            else if (line.startsWith("data:")) data.push(line.slice(5).replace(/^ /, ""));
          }
          if (data.length) report({ event: name, data: data.join("\n"), at });
        }
      });
      response.on("end", () => report({ streamEnded: response.statusCode }));
    });
  request.on("error", (error) => report({ streamEnded: 0, error: String(error) }));
}

// Streams of devices that have not joined (a family watching the sky
// before joining), each on a connection of its own and held open; each
// says only whether its first event came.
const watchers = [];
function openWatchers(count) {
  for (let k = 0; k < count; ++k) {
    const request = https.get(new URL("/api/events", base), { ca, headers: { Accept: "text/event-stream" } },
      (response) => {
        let told = false;
        response.on("data", () => {
          if (!told) report({ watcher: k, status: response.statusCode });
          told = true;
        });
        response.on("end", () => told || report({ watcher: k, status: response.statusCode }));
      });
    request.on("error", (error) => watchers.includes(request) && report({ watcher: k, status: 0, error: String(error) }));
    watchers.push(request);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function act(command) {
  if (command.join !== undefined) {
    const body = new URLSearchParams({ name: command.join, room: command.room }).toString();
    const extra = command.forwardedFor ? { "X-Forwarded-For": command.forwardedFor } : {};
    const saved = cookie;
    cookie = "";  // a new device
    const reply = await post("/api/join", body, extra);
    const set = [].concat(reply.headers["set-cookie"] || []).map((c) => c.split(";")[0]);
    cookie = (!command.aside && set.find((c) => c.startsWith("zerath_class="))) || saved;
    report({ joined: command.join, status: reply.status, body: reply.body, setCookie: reply.headers["set-cookie"] || [] });
  } else if (command.stream) {
    openStream();
  } else if (command.watchers !== undefined) {
    openWatchers(command.watchers);
  } else if (command.get !== undefined) {
    const reply = await get(command.get, command.plain);
    report({ got: command.get, status: reply.status, headers: reply.headers });
  } else if (command.closeWatchers) {
    for (const request of watchers.splice(0)) request.destroy();
  } else if (command.ping !== undefined) {
    for (let i = 0; i < command.ping; ++i) {
      const t = now();
      const reply = await post("/api/ping", `t=${t}`);
      report({ pinged: t, status: reply.status });
      await sleep(command.every ?? 100);
    }
  } else if (command.answer !== undefined) {
    const reply = await post("/api/answer", new URLSearchParams({ estimate: command.answer }).toString());
    report({ answered: command.answer, status: reply.status, body: reply.body });
  }
}

// Commands are taken in order, each after the one before has finished.
let queue = Promise.resolve();
readline.createInterface({ input: process.stdin })
  .on("line", (line) => (queue = queue.then(() => act(JSON.parse(line)))))
  .on("close", () => queue.then(() => process.exit(0)));
