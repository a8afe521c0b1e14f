// The trainer for the followers' end-to-end test: zerath-class in real time
// on the headless backend (follow_host, built beside the class tests), its
// keys written to its standard input, its ticks (with the wall clock) and
// its pictures at chosen ticks read back.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

// binary: follow_host; shots: [{run, tick}]; words: zerath-class's options;
// prefix: a command it runs under (ip netns exec NS), or none; base: the
// address the followers reach it at, else its own.
export async function startTrainer(binary, shots, words, { prefix = [], base = null } = {}) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "zerath-follow-"));
  const shotDir = path.join(work, "shots");
  fs.mkdirSync(shotDir);
  const list = shots.map(({ run, tick }) => `${run}:${tick}`).join(",");
  const command = [...prefix, binary, path.join(work, "session"), shotDir, list, ...words];
  const child = spawn(command[0], command.slice(1), { stdio: ["pipe", "pipe", "inherit"] });
  const ticks = new Map();  // run -> [[tick, wall]] in order
  const ends = new Map();  // run -> {tick, how}
  const lines = [];
  const waiters = new Set();
  readline.createInterface({ input: child.stdout }).on("line", (line) => {
    const words = line.split(" ");
    if (words[0] === "tick") {
      const run = Number(words[1]);
      if (!ticks.has(run)) ticks.set(run, []);
      ticks.get(run).push([Number(words[2]), Number(words[3])]);
    } else {
      lines.push(line);
      if (words[0] === "run_end") ends.set(Number(words[1]), { tick: Number(words[2]), how: words[3] });
    }
    for (const waiter of waiters) waiter();
  });
  let gone = false;
  const exited = new Promise((resolve) => child.on("exit", (status) => {
    gone = true;
    for (const waiter of waiters) waiter();
    resolve(status);
  }));

  // Until check() holds, as the trainer's output goes on.
  function until(check, what, timeout = 60000) {
    return new Promise((resolve, reject) => {
      const fail = () => {
        waiters.delete(look);
        clearTimeout(timer);
        reject(new Error(`trainer: no ${what} (said ${JSON.stringify(lines.slice(-10))})`));
      };
      const look = () => {
        const found = check();
        if (!found) {
          if (gone) fail();
          return;
        }
        waiters.delete(look);
        clearTimeout(timer);
        resolve(found);
      };
      const timer = setTimeout(fail, timeout);
      waiters.add(look);
      look();
    });
  }

  const said = (pattern) => lines.map((l) => pattern.exec(l)).find(Boolean);
  const port = Number((await until(() => said(/^port (\d+)$/), "port"))[1]);
  const room = (await until(() => said(/^room (\w+)$/), "room code"))[1];
  const lastTick = (run) => ticks.get(run)?.at(-1)?.[0] ?? 0;

  return {
    sky: `${base || `http://127.0.0.1:${port}`}/sky?room=${room}`,
    type: (keys) => child.stdin.write(keys),
    atTick: (run, tick) => until(() => lastTick(run) >= tick, `tick ${tick} of run ${run}`),
    ended: (run) => until(() => ends.get(run), `end of run ${run}`),
    stored: () => until(() => lines.includes("stored"), "stored results"),
    tick: (run) => lastTick(run),
    // The tick the trainer's window showed at a wall-clock time: the last
    // one done by then (0 before the run, its last tick after its end).
    trainerTickAtWall(wall, run) {
      const list = ticks.get(run) || [];
      let low = 0;
      let high = list.length;
      while (low < high) {
        const middle = (low + high) >> 1;
        if (list[middle][1] <= wall) low = middle + 1;
        else high = middle;
      }
      return low === 0 ? 0 : list[low - 1][0];
    },
    // When the trainer's window showed the last tick of a run so far.
    lastWall: (run) => ticks.get(run)?.at(-1)?.[1] ?? Infinity,
    // The trainer's picture at a tick, RGB bytes.
    picture: (run, tick) => fs.readFileSync(path.join(shotDir, `${run}-${tick}.rgb`)),
    resultsOf: (name) => fs.readFileSync(path.join(work, "session", `${name}.txt`), "latin1"),
    close: async () => {
      child.stdin.end();
      if (!lines.includes("stored")) child.kill("SIGTERM");
      const timer = setTimeout(() => child.kill("SIGKILL"), 10000);
      await exited;
      clearTimeout(timer);
      fs.rmSync(work, { recursive: true, force: true });
    },
  };
}
