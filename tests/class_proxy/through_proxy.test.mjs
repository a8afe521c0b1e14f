// The class over the internet: the trainer (class_proxy_host, on the real
// clock) in a namespace of its own, nginx with the repository's
// configuration and a certificate of the run in another, three followers
// each in their own namespace behind a link delayed by 100 ms (give or take
// 30 ms) each way (netns_harness.sh makes it all; run through it).  The
// followers join over HTTPS, hold their event streams, ping for the clock
// and answer, while the trainer runs two single tests and a training run.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import path from "node:path";
import readline from "node:readline";
import { after, before, test } from "node:test";

const here = path.dirname(new URL(import.meta.url).pathname);
const env = process.env;
const delay = Number(env.ZERATH_LINK_DELAY_MS);
const jitter = Number(env.ZERATH_LINK_JITTER_MS);
const clients = env.ZERATH_NETNS_CLIENTS.split(" ");
const kSeatsFull = "This network address has 4 participants already: no more can join from it.";

// A process and its output lines; `until` waits for a line that matches.
function started(command, args, { parse = (line) => line } = {}) {
  const child = spawn(command, args, { stdio: ["pipe", "pipe", "inherit"] });
  const lines = [];
  const waiters = new Set();
  readline.createInterface({ input: child.stdout }).on("line", (text) => {
    lines.push(parse(text));
    for (const w of waiters) w();
  });
  const exited = new Promise((resolve) => child.on("exit", resolve));
  const until = (match, what, timeout = 20000) =>
    new Promise((resolve, reject) => {
      const check = () => {
        const found = lines.find(match);
        if (found === undefined) return;
        waiters.delete(check);
        clearTimeout(timer);
        resolve(found);
      };
      const timer = setTimeout(() => {
        waiters.delete(check);
        reject(new Error(`${path.basename(command)}: no ${what} in ${JSON.stringify(lines.slice(-20))}`));
      }, timeout);
      waiters.add(check);
      check();
    });
  const stop = async () => {
    child.stdin.end();
    const timer = setTimeout(() => child.kill("SIGKILL"), 5000);
    if (child.exitCode === null) child.kill("SIGTERM");
    await exited;
    clearTimeout(timer);
  };
  return { child, lines, until, stop, send: (text) => child.stdin.write(text) };
}

let host;
let followers = [];

before(async () => {
  host = started("ip", ["netns", "exec", env.ZERATH_NETNS_TRAINER, env.ZERATH_CLASS_PROXY_HOST,
    path.join(env.ZERATH_HARNESS_DIR, "session"), "--port", env.ZERATH_TRAINER_PORT, "-st", "40",
    "--public-url", env.ZERATH_PROXY_URL, "--trusted-proxy", env.ZERATH_PROXY_ADDRESS]);
  await host.until((l) => l.startsWith("room "), "room code");
  followers = clients.map((ns) => {
    const f = started("ip", ["netns", "exec", ns, process.execPath, path.join(here, "follower.mjs"),
      env.ZERATH_PROXY_URL, env.ZERATH_PROXY_CA], { parse: JSON.parse });
    f.act = (command) => f.send(JSON.stringify(command) + "\n");
    return f;
  });
});

after(async () => {
  await Promise.all([host, ...followers].filter(Boolean).map((p) => p.stop()));
});

const room = () => host.lines.find((l) => l.startsWith("room ")).slice(5);
const joined = (f, name) => f.until((l) => l.joined === name, `join of ${name}`);
const eventsOf = (f, name) => f.lines.filter((l) => l.event === name).map((l) => ({ ...l, data: JSON.parse(l.data) }));

// The trainer's keys, each step once the program has said it is there.
async function trainer(keys, line) {
  host.send(keys);
  await host.until((l) => l.startsWith(line), line);
}

test("three followers through nginx over a slow link", async (t) => {
  await t.test("each joins over HTTPS, as itself: the seats count the clients' own addresses", async () => {
    const names = ["Ann", "Bob", "Cid"];
    followers.forEach((f, i) => f.act({ join: names[i], room: room() }));
    for (const [i, f] of followers.entries()) {
      const reply = await joined(f, names[i]);
      assert.equal(reply.status, 200, reply.body);
      // nginx marks the cookie for HTTPS alone.
      assert.match(reply.setCookie.join(), /zerath_class=\w+;.*Secure/i);
      f.act({ stream: true });
    }
    // Ann's address takes three more devices and no fifth, whatever a
    // client claims about itself in X-Forwarded-For; Bob's address still
    // has its own seats, which it would not if the class counted nginx's.
    const [ann, bob] = followers;
    for (const name of ["Ann2", "Ann3", "Ann4"]) ann.act({ join: name, room: room(), aside: true });
    ann.act({ join: "Ann5", room: room(), aside: true });
    ann.act({ join: "Ann6", room: room(), aside: true, forwardedFor: "10.99.0.7" });
    bob.act({ join: "Bob2", room: room(), aside: true });
    for (const name of ["Ann2", "Ann3", "Ann4"]) assert.equal((await joined(ann, name)).status, 200, name);
    for (const name of ["Ann5", "Ann6"]) {
      const refused = await joined(ann, name);
      assert.equal(refused.status, 403, name);
      assert.equal(JSON.parse(refused.body).error, kSeatsFull);
    }
    assert.equal((await joined(bob, "Bob2")).status, 200);
  });

  await t.test("the pages come over HTTPS alone, and the sky's address stays on the public name", async () => {
    const [f] = followers;
    const code = room();
    for (const [path, plain] of [["/", false], ["/", true], [`/sky?room=${code}`, false]]) f.act({ get: path, plain });
    const got = (path, n) => f.until(() => f.lines.filter((l) => l.got === path).length >= n, path)
      .then(() => f.lines.filter((l) => l.got === path)[n - 1]);
    const page = await got("/", 1);
    assert.equal(page.status, 200);
    assert.match(page.headers["strict-transport-security"] || "", /max-age=\d+/);
    const plain = await got("/", 2);
    assert.equal(plain.status, 301);
    assert.equal(plain.headers.location, `${env.ZERATH_PROXY_URL}/`);
    const sky = await got(`/sky?room=${code}`, 1);
    assert.ok([301, 302, 303, 307, 308].includes(sky.status), `${sky.status}`);
    const where = new URL(sky.headers.location, env.ZERATH_PROXY_URL);
    assert.equal(where.origin, env.ZERATH_PROXY_URL);
    assert.equal(where.pathname, "/sky/");
    assert.equal(where.searchParams.get("room"), code);
  });

  await t.test("the proxy carries more streams than one address may hold", async () => {
    // 3 x 14 streams, all from nginx's address as the class sees the
    // sockets, beyond the 32 connections it lets one address hold.
    for (const f of followers) f.act({ watchers: 14 });
    for (const [i, f] of followers.entries()) {
      await f.until(() => f.lines.filter((l) => l.watcher !== undefined).length === 14, "14 watchers", 20000);
      const refused = f.lines.filter((l) => l.watcher !== undefined && l.status !== 200);
      assert.deepEqual(refused, [], `client ${i + 1}`);
    }
    // nginx holds each client to 32 at once instead: the first client,
    // with its own stream and 14 watchers, gets 17 of 30 more.
    const [first] = followers;
    first.act({ watchers: 30 });
    await first.until(() => first.lines.filter((l) => l.watcher !== undefined).length === 44, "30 more watchers", 20000);
    const statuses = first.lines.filter((l) => l.watcher !== undefined).slice(14).map((l) => l.status);
    assert.equal(statuses.filter((s) => s === 200).length, 17, statuses.join());
    assert.ok(statuses.every((s) => s === 200 || s === 429), statuses.join());
    for (const f of followers) f.act({ closeWatchers: true });
    await new Promise((resolve) => setTimeout(resolve, 2 * (delay + jitter) + 200));
  });

  await t.test("each follower's clock offset, from pings over the stream, is within tens of ms", async (t) => {
    for (const f of followers) f.act({ ping: 20, every: 50 });
    for (const [i, f] of followers.entries()) {
      await f.until(() => f.lines.filter((l) => l.pinged !== undefined).length === 20, "20 pings", 30000);
      await new Promise((resolve) => setTimeout(resolve, 2 * (delay + jitter) + 100));
      const pongs = eventsOf(f, "pong");
      assert.equal(pongs.length, 20, "a pong for every ping");
      // NTP's rule: the round trip that took least, its middle against the
      // server's stamp.  Both clocks are this machine's monotonic clock,
      // so the true offset is 0.
      const best = pongs.map((p) => ({ trip: p.at - p.data.t, offset: p.data.at - (p.data.t + p.at) / 2 }))
        .sort((a, b) => a.trip - b.trip)[0];
      // The estimate is off by at most half of what the round trip took
      // beyond the link's shortest two ways (and a little for the hosts).
      const said = `offset ${best.offset.toFixed(1)} ms (round trip ${best.trip.toFixed(1)} ms)`;
      assert.ok(best.trip >= 2 * (delay - jitter), `${said}: faster than the link`);
      assert.ok(Math.abs(best.offset) <= (best.trip - 2 * (delay - jitter)) / 2 + 5, said);
      assert.ok(Math.abs(best.offset) <= 40, said);
      t.diagnostic(`follower ${i + 1}: offset ${best.offset.toFixed(1)} ms from a round trip of ${best.trip.toFixed(1)} ms`);
    }
  });

  await t.test("the runs reach every follower whole, in order, and unbuffered", async (t) => {
    await trainer("  2 ", "run_start 1");
    await new Promise((resolve) => setTimeout(resolve, 2500));
    await trainer(" ", "run_end 1");
    // Answers through the proxy while the test is open.
    followers.forEach((f, i) => f.act({ answer: String(10 + i) }));
    for (const [i, f] of followers.entries()) {
      const answered = await f.until((l) => l.answered !== undefined, "answer");
      assert.equal(answered.status, 200, answered.body);
      assert.equal(JSON.parse(answered.body).state.answer, String(10 + i));
    }
    await trainer("\r ", "run_start 2");
    await new Promise((resolve) => setTimeout(resolve, 2000));
    await trainer(" ", "run_end 2");
    await new Promise((resolve) => setTimeout(resolve, 300));
    await trainer("\r\x1b120\r ", "run_start 3");
    await new Promise((resolve) => setTimeout(resolve, 2000));
    await trainer(" ", "run_end 3");
    await new Promise((resolve) => setTimeout(resolve, 2 * (delay + jitter) + 200));

    const runs = host.lines.filter((l) => l.startsWith("run_end ")).map((l) => {
      const [, run, tick, how] = l.split(" ");
      return { run: Number(run), tick: Number(tick), how };
    });
    assert.deepEqual(runs.map((r) => r.run), [1, 2, 3]);
    const delays = [];
    for (const [i, f] of followers.entries()) {
      const events = f.lines.filter((l) => ["run", "tick", "end"].includes(l.event))
        .map((l) => ({ name: l.event, received: l.at, ...JSON.parse(l.data) }));
      for (const { run, tick: last, how } of runs) {
        const mine = events.filter((e) => e.run === run);
        const where = `follower ${i + 1}, run ${run}`;
        assert.equal(mine[0]?.name, "run", `${where}: begins with its run event`);
        assert.equal(mine[0].start.run, run, where);
        assert.equal(mine.at(-1).name, "end", `${where}: ends with its end event`);
        assert.deepEqual([mine.at(-1).tick, mine.at(-1).how], [last, how], where);
        const ticks = mine.slice(1, -1);
        assert.ok(ticks.every((e) => e.name === "tick"), `${where}: ticks between`);
        // Tick 1, every 25th and the last the trainer showed, once each, in order.
        const expected = [1];
        for (let n = 25; n <= last; n += 25) expected.push(n);
        if (expected.at(-1) !== last) expected.push(last);
        assert.deepEqual(ticks.map((e) => e.tick), expected, where);
        // Both clocks are this machine's: the time from the trainer's
        // showing a tick to its event at the follower.
        for (const e of ticks) delays.push(e.received - e.at);
      }
      // Runs in order on the stream.
      const order = events.filter((e) => e.name !== "tick").map((e) => `${e.name} ${e.run}`);
      assert.deepEqual(order, runs.flatMap((r) => [`run ${r.run}`, `end ${r.run}`]), `follower ${i + 1}`);
    }
    // One way over the link is delay ± jitter; a proxy that held the
    // stream in a buffer would deliver the events of seconds together.
    delays.sort((a, b) => a - b);
    const median = delays[Math.floor(delays.length / 2)];
    const p95 = delays[Math.floor(delays.length * 0.95)];
    assert.ok(delays[0] >= delay - jitter - 5, `a tick event after ${delays[0].toFixed(1)} ms`);
    assert.ok(median <= delay + jitter, `median ${median.toFixed(1)} ms`);
    assert.ok(p95 <= delay + jitter + 100, `95th percentile ${p95.toFixed(1)} ms`);
    t.diagnostic(`tick events: median ${median.toFixed(1)} ms, 95th percentile ${p95.toFixed(1)} ms, ` +
      `last ${delays.at(-1).toFixed(1)} ms after the trainer showed them`);
  });
});
