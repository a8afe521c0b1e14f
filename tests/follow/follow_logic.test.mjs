// The follower's clock and its frames, in node: the offset kept from the
// smallest round trip, the trainer's tick from an anchor, and what the
// program is asked to compute and show at each frame (a program that
// counts its ticks stands in for the WebAssembly one).
import assert from "node:assert/strict";
import test from "node:test";
import { ClockSync, kMaxAheadOfAnchorMs, trainerTick } from "../../web/site/follow_clock.js";
import { kFrameBudgetMs, kMaxLagMs, kSliceTicks, SkyFollower } from "../../web/site/follow_sky.js";
import { entryText } from "../../web/site/follow.js";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

test("the clock keeps the offset of the smallest recent round trip", () => {
  const clock = new ClockSync();
  assert.equal(clock.serverTime(5), null);
  // The server's clock is 1000 ms ahead; each pong is late by its own delays.
  const ping = (t0, out, back) => clock.pong(t0, t0 + out + 1000, t0 + out + back);
  ping(0, 40, 10);    // rtt 50, offset off by 15
  ping(100, 3, 5);    // rtt 8, off by 1
  ping(200, 90, 90);  // rtt 180
  assert.equal(clock.roundTrip, 8);
  assert.equal(clock.serverTime(500), 500 + 999);
  // Answers that cannot be right are dropped.
  assert.equal(clock.pong(300, 1300, 299), false);
  assert.equal(clock.pong(Number.NaN, 1300, 310), false);
  assert.equal(clock.roundTrip, 8);
  // The best of long ago gives way once enough newer samples came.
  for (let i = 0; i < 16; ++i) ping(1000 + 100 * i, 10, 10);
  assert.equal(clock.roundTrip, 20);
  assert.equal(clock.serverTime(5000), 6000);
});

test("the trainer's tick from the latest anchor", () => {
  const anchor = { tick: 26, at: 10000 };
  for (const [serverNow, tick] of [
    [10000, 26], [10009.9, 26], [10010, 27], [10500, 76],
    [9000, 26],  // a clock a little behind the anchor: the anchor's tick
    [10000 + kMaxAheadOfAnchorMs + 5000, 26 + kMaxAheadOfAnchorMs / 10],  // no word for long: held
  ]) assert.equal(trainerTick(anchor, serverNow), tick, `at ${serverNow}`);
});

// A program that computes one tick per `tickMs` of the page's time, and
// records what it was asked.
function fakeProgram(time, tickMs = 0.01) {
  const program = {
    tick: 0, ended: null, calls: [], presented: [], starts: [],
    start(json) {
      program.starts.push(JSON.parse(json));
      program.tick = 0;
      program.ended = null;
      return true;
    },
    advance(tick, present) {
      program.calls.push([tick, present]);
      time.now += (tick - program.tick) * tickMs;
      program.tick = tick;
      if (present) program.presented.push(tick);
      return program.tick;
    },
    end(tick, how) {
      program.ended = { tick, how };
      program.tick = tick;
      return tick;
    },
  };
  return program;
}

// A follower whose server clock equals the page's, its round trip `rtt`.
function follower({ tickMs, stopAt, rtt = 0 } = {}) {
  const time = { now: 0 };
  const program = fakeProgram(time, tickMs);
  const clock = new ClockSync();
  clock.pong(-rtt, -rtt / 2, 0);
  const sky = new SkyFollower(program, clock, () => time.now, stopAt);
  sky.runStarted({ run: 1, start: { run: 1, kind: "training" } });
  return { time, program, sky };
}

test("in step: each frame shows the trainer's tick, computed in one call", () => {
  const { time, program, sky } = follower();
  sky.frame();
  assert.deepEqual(program.calls, [], "nothing before the first anchor");
  sky.tick({ run: 1, tick: 1, at: 0 });
  for (const now of [16.7, 33.4, 50.1]) {
    time.now = now;
    sky.frame();
  }
  assert.deepEqual(program.presented, [2, 4, 6]);
  assert.ok(program.calls.every(([, present]) => present === 1));
  assert.equal(sky.behind, false);
  // Anchors move the target; a late one for an earlier tick is ignored, and
  // so is one of another run.
  sky.tick({ run: 1, tick: 26, at: 100 });
  sky.tick({ run: 1, tick: 1, at: 0 });
  sky.tick({ run: 2, tick: 500, at: 100 });
  time.now = 110;
  sky.frame();
  assert.equal(program.presented.at(-1), 27);
});

test("behind a slow link the follower keeps back by half the round trip, up to its limit", () => {
  for (const [rtt, lagTicks] of [[20, 1], [80, 4], [1000, kMaxLagMs / 10]]) {
    const { time, program, sky } = follower({ rtt });
    sky.tick({ run: 1, tick: 1, at: 0 });
    time.now = 400;
    sky.frame();
    assert.equal(program.presented.at(-1), 41 - lagTicks, `round trip ${rtt} ms`);
  }
});

test("far behind: computed in slices without showing, within the frame's time, then shown", () => {
  // 0.1 ms a tick: 1000 ticks behind take 100 ms, several frames.
  const { time, program, sky } = follower({ tickMs: 0.1 });
  sky.tick({ run: 1, tick: 1000, at: 0 });
  let frames = 0;
  let sawBehind = false;
  while (program.tick < 1000 && frames < 100) {
    const begun = time.now;
    sky.frame();
    ++frames;
    sawBehind ||= sky.behind;
    assert.ok(time.now - begun <= kFrameBudgetMs + kSliceTicks * 0.1 + 1e-9, `frame ${frames} too long`);
  }
  assert.ok(frames > 3, `${frames} frames`);
  assert.ok(sawBehind);
  assert.equal(sky.behind, false);
  // Only the tick it got to is shown; every other call computes unseen.
  assert.deepEqual(program.presented, [program.tick]);
  assert.ok(program.tick >= 1000);
  assert.ok(program.calls.slice(0, -1).every(([tick, present]) => present === 0 && tick <= 1000));
});

test("the tests' ticks are each shown on their own, even while catching up", () => {
  const stops = [5, 120, 121];
  const stopAt = (run, after) => Math.min(...stops.filter((t) => t > after), Infinity);
  const { time, program, sky } = follower({ stopAt });
  sky.tick({ run: 1, tick: 300, at: 0 });
  const stopped = [];
  for (let i = 0; i < 10; ++i) {
    time.now += 1;
    sky.frame();
    stopped.push(sky.stopped);
  }
  assert.deepEqual(program.presented.slice(0, 3), stops);
  assert.deepEqual(stopped.slice(0, 4), [true, true, true, false], "a stop is told from the trainer's tick");
  assert.ok(program.presented.at(-1) >= 300);
});

test("a run's end: the program ends it at the trainer's tick, and nothing follows", () => {
  const { time, program, sky } = follower();
  sky.tick({ run: 1, tick: 400, at: 0 });
  sky.frame();
  assert.equal(sky.runEnded({ run: 2, tick: 380, how: "key" }), false, "not this run's end");
  assert.equal(sky.runEnded({ run: 1, tick: 380, how: "escape" }), true);
  assert.deepEqual(program.ended, { tick: 380, how: 2 });
  time.now = 1000;
  const calls = program.calls.length;
  sky.frame();
  assert.equal(program.calls.length, calls);
  // A stream opened anew repeats the run's start: nothing is started again;
  // the next run is.
  assert.equal(sky.runStarted({ run: 1, start: { run: 1 } }), false);
  assert.equal(sky.runStarted({ run: 2, start: { run: 2, kind: "single" } }), true);
  assert.equal(sky.runStarted({ run: 3, start: "not an object" }), false);
  assert.deepEqual(program.starts.map((s) => s.run), [1, 2]);
});

test("the follower's field holds what the program's field holds", () => {
  const table = JSON.parse(readFileSync(path.join(root, "tests/data/number_entry_cases.json"), "utf8"));
  for (const c of table.cases) assert.equal(entryText(c.keys), c.text, JSON.stringify(c.keys));
});
