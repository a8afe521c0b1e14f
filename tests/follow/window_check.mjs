// By hand (scripts/follow_window_check.sh): zerath-class in a window under
// Xvfb with a fixed seed, two followers (Chromium, Firefox) opened from the
// address it prints, a single test typed by xdotool with waits of fixed
// length (so not a test for CI: a slow machine's calibration outlasts them).
// Checks the followers' ticks against the trainer's stamps, the run's end
// tick, and that an answer typed beside the sky reaches the results file.
import { spawn, execFileSync } from "node:child_process";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { launchHeadless } from "../web/launch.mjs";
import { followerOf, sleep } from "./follower.mjs";

const root = process.argv[2];
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zerath-window-follow-"));
const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
const display = await new Promise((r) => xvfb.stdio[3].once("data", (d) => r(":" + String(d).trim())));
const env = { ...process.env, DISPLAY: display, ZERATH_SEED: "11", XDG_DATA_HOME: work, XDG_CONFIG_HOME: work };
const port = 18000 + (process.pid % 1000);
const trainer = spawn(`${root}/build/zerath-class`, ["--port", String(port), "--folder", `${work}/session`, "--site", `${root}/build-web/site`], { env, stdio: ["ignore", "pipe", "pipe"] });
let out = "";
trainer.stdout.on("data", (d) => { out += d; });
trainer.stderr.on("data", (d) => { out += d; });
while (!/sky\/\?room=/.test(out)) await sleep(100);
const sky = out.split("\n").map((l) => l.trim()).find((l) => l.startsWith("http://127.0.0.1") && l.includes("sky/?room="))
  || out.split("\n").map((l) => l.trim()).find((l) => l.includes("sky/?room="));
console.log("printed:", sky);
const key = (...keys) => execFileSync("xdotool", ["key", "--delay", "60", ...keys], { env });
const win = () => execFileSync("xdotool", ["search", "--sync", "--name", "zerath"], { env }).toString().trim().split("\n")[0];
await sleep(1000);
execFileSync("xdotool", ["windowfocus", "--sync", win()], { env });

// A listener on the stream: the trainer's ticks as they arrive (loopback).
const ticks = new Map();
const ends = [];
const code = sky.match(/room=(\w+)/)[1];
const cookie = await new Promise((resolve) => {
  const req = http.request({ port, path: "/api/join", method: "POST", headers: { "Content-Type": "application/x-www-form-urlencoded" } },
    (res) => { res.resume(); resolve(res.headers["set-cookie"][0].split(";")[0]); });
  req.end(`name=Listener&room=${code}`);
});
http.get({ port, path: "/api/events", headers: { Cookie: cookie } }, (res) => {
  let buf = "";
  res.on("data", (d) => {
    buf += d;
    let at;
    while ((at = buf.indexOf("\n\n")) >= 0) {
      const block = buf.slice(0, at); buf = buf.slice(at + 2);
      const m = block.match(/^event: (\w+)\ndata: (.*)$/m);
      if (!m) continue;
      const data = JSON.parse(m[2]);
      if (m[1] === "tick") { if (!ticks.has(data.run)) ticks.set(data.run, []); ticks.get(data.run).push([data.tick, performance.timeOrigin + performance.now()]); }
      if (m[1] === "end") ends.push(data);
    }
  });
});

const chromium = await launchHeadless("chromium");
const firefox = await launchHeadless("firefox");
const ann = await followerOf(chromium, sky, "Ann");
const bob = await followerOf(firefox, sky, "Bob");
console.log("both joined");
key("space"); // welcome
await sleep(30000); // calibration
key("space"); // instructions
await sleep(1500);
key("2"); await sleep(1500); key("space"); // a single test
await sleep(6000);
key("space"); await sleep(2000);
// Ann answers beside the sky.
await ann.type("#follow-estimate", "9");
await ann.click("#follow-send");
await sleep(800);
console.log("feedback:", await ann.$eval("#follow-feedback", (e) => e.textContent));
await sleep(1500);
for (const [name, page] of [["Ann", ann], ["Bob", bob]]) {
  const samples = await page.evaluate(() => zerathTest.followSamples);
  const fends = await page.evaluate(() => zerathTest.followEnds);
  let worst = 0;
  for (const s of samples) {
    const list = ticks.get(s.run) || [];
    // the trainer's tick at that moment: from the last stamp before, at 100/s
    let last = null;
    for (const e of list) if (e[1] <= s.wall) last = e;
    if (!last) continue;
    const theirs = last[0] + Math.floor((s.wall - last[1]) / 10);
    const end = ends.find((e) => e.run === s.run);
    worst = Math.max(worst, Math.abs(s.tick - (end ? Math.min(end.tick, theirs) : theirs)));
  }
  console.log(name, samples.length, "ticks shown; at most", worst, "off; ends", JSON.stringify(fends), "trainer", JSON.stringify(ends));
  assert.ok(samples.length > 100 && worst <= 10, `${name}: ${samples.length} ticks, ${worst} off`);
  assert.deepEqual(fends, ends.map(({ run, tick }) => ({ run, tick })), `${name}: the ends`);
  console.log(name, "line:", await page.$eval("#follow-state, #state", (e) => e.textContent).catch(() => "?"));
}
key("Return"); await sleep(1500); // close the answers
key("Escape"); await sleep(1500);
key("0"); await sleep(2500); key("space"); await sleep(2500);
console.log(fs.readdirSync(`${work}/session`));
const results = fs.readFileSync(`${work}/session/Ann.txt`, "latin1");
console.log(results);
assert.match(results, /\|\s+9\.0\s+\|/, "Ann's answer in her results file");
await chromium.close(); await firefox.close();
trainer.kill(); xvfb.kill();
console.log("window check passed");
process.exit(0);
