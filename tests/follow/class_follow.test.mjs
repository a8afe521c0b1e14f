// The class at home, end to end: the trainer (zerath-class in real time on
// the headless backend, seed 7, trainer.mjs) runs a session - a training
// run, two single tests, a continuous test ended early - and followers draw
// its sky with the real program: two in headless Chromium and one in Firefox
// ESR from the start, one that joins in the middle of a run, and one of the
// first hidden for 10 s and shown again.  At twenty chosen ticks of each run
// every follower's canvas equals the trainer's picture, pixel for pixel;
// every tick a follower shows is within 10 ticks of the trainer's at that
// moment; every run ends at the trainer's tick; an answer typed beside the
// sky reaches that participant's results file.
//
// Needs ZERATH_FOLLOW_HOST (follow_host) and a site whose program follows
// (ZERATH_SITE, build-web/site by default); without them it is skipped.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { launchHeadless } from "../web/launch.mjs";
import { captured, captureOf, followerOf, offTrainer, sleep } from "./follower.mjs";
import { startTrainer } from "./trainer.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.env.ZERATH_SITE || path.join(here, "../../build-web/site"));
const hostBinary = process.env.ZERATH_FOLLOW_HOST || "";
const programFollows = fs.existsSync(path.join(site, "zerath.js")) &&
  fs.readFileSync(path.join(site, "zerath.js"), "latin1").includes("zerath_follow_start");
const skip = !hostBinary ? "ZERATH_FOLLOW_HOST is not set (no class host in this build)"
  : !programFollows ? `the program in ${site} has no follow calls` : false;

// The runs: 1 training, 2 and 3 single tests, 4 a continuous test; each
// ends after `last` ticks (the key that ends it goes at that tick, so it
// ends a little after).  Twenty ticks of each are compared: the first ones,
// those around the ticks whose moment the server sends, and some between.
const kRuns = [
  { run: 1, last: 520 }, { run: 2, last: 520 }, { run: 3, last: 520 }, { run: 4, last: 1500 },
];
const kTicks = [1, 2, 3, 24, 25, 26, 49, 50, 51, 99, 100, 137, 200, 251, 299, 333, 375, 401, 450, 500];
// The follower hidden in run 4 from tick 150 for 10 s is compared after it.
const kAfterHidden = Array.from({ length: 20 }, (_, i) => 1300 + 10 * i);
const kLateFrom = 300;  // the late follower joins at tick 250 of run 3

const shotsOf = (runs, ticks) => runs.flatMap((run) => ticks.map((tick) => ({ run, tick })));
const kEveryShot = [...shotsOf([1, 2, 3, 4], kTicks), ...shotsOf([4], kAfterHidden)];

let trainer;
const browsers = [];

before(async () => {
  if (skip) return;
  trainer = await startTrainer(hostBinary, kEveryShot, ["--site", site]);
  for (const kind of ["chromium", "chromium", "firefox"]) browsers.push(await launchHeadless(kind));
});

after(async () => {
  for (const browser of browsers) await browser.close();
  await trainer?.close();
});

// Every chosen tick of this follower against the trainer's picture.
async function comparePictures(follower, shots) {
  for (const { run, tick } of shots) {
    const theirs = trainer.picture(run, tick);
    const ours = await captureOf(follower.page, run, tick).catch(async (error) => {
      // Which follower and tick, and where that follower got to, for the log.
      const last = await follower.page.evaluate(() => zerathTest.followSamples.at(-1));
      throw new Error(`${follower.name}: run ${run} tick ${tick} was never captured ` +
        `(the last tick shown: ${JSON.stringify(last)}): ${error.message}`);
    });
    if (ours.equals(theirs)) continue;
    let differ = 0;
    for (let i = 0; i < ours.length; i += 3) differ += ours.compare(theirs, i, i + 3, i, i + 3) !== 0;
    assert.fail(`${follower.name}: run ${run} tick ${tick}: ${differ} pixels differ from the trainer's`);
  }
}

// A run is ended only once every follower has shown its last chosen tick of
// it: a follower still catching up when the end comes goes straight to the
// end (as it should), and on a slow machine a chosen tick would then never
// be shown.
async function allShown(followers, run) {
  for (const { name, page, shots } of followers) {
    const last = Math.max(...shots.filter((s) => s.run === run).map((s) => s.tick));
    if (last === -Infinity) continue;
    await captured(page, run, last, 60000).catch((error) => {
      throw new Error(`${name}: run ${run} tick ${last} not shown before the run's end: ${error.message}`);
    });
  }
}

async function follow(browser, name, shots) {
  const page = await followerOf(browser, trainer.sky, name);
  await page.evaluate((at) => {
    zerathTest.captureAt = at;
  }, shots);
  return { name, page, shots };
}

test("the trainer's sky in three browsers, a late one and a hidden one", { skip }, async (t) => {
  const [chromium, chromium2, firefox] = browsers;
  const withoutHidden = kEveryShot.filter((s) => s.run < 4 || kTicks.includes(s.tick));
  const ann = await follow(chromium, "Ann", kEveryShot.filter((s) => s.run < 4 || s.tick >= 1300));
  const bo = await follow(chromium2, "Bo", withoutHidden);
  const cy = await follow(firefox, "Cy", withoutHidden);
  const everyone = [ann, bo, cy];
  const key = (k) => trainer.type(k);

  // Welcome, the calibration, the instructions; the menu: training at 5 per
  // second.
  key(" ");
  await sleep(300);
  key(" 1");
  await sleep(300);
  key("5\r");
  await sleep(300);
  key(" ");
  await trainer.atTick(1, kRuns[0].last);
  await allShown(everyone, 1);
  key(" ");
  await trainer.ended(1);
  key("0\r");

  // Two single tests: Ann answers the first beside the sky.
  await sleep(300);
  key("2");
  await sleep(300);
  key(" ");
  await trainer.atTick(2, kRuns[1].last);
  await allShown(everyone, 2);
  key(" ");
  await trainer.ended(2);
  await t.test("an answer typed beside the sky is taken", async () => {
    await ann.page.waitForFunction(() => document.body.classList.contains("open"), { timeout: 10000 });
    await ann.page.focus("#screen");
    for (const c of "4.5") await ann.page.keyboard.press(c);
    await ann.page.keyboard.press("Enter");
    await ann.page.waitForFunction(() => document.getElementById("follow-feedback").textContent === "Received: 4.5",
      { timeout: 10000 });
  });
  key("\r");
  await sleep(300);
  key(" ");
  await trainer.atTick(3, 250);
  const dee = await follow(chromium, "Dee", kEveryShot.filter((s) => (s.run === 3 && s.tick >= kLateFrom) ||
    (s.run === 4 && kTicks.includes(s.tick))));
  everyone.push(dee);
  await trainer.atTick(3, kRuns[2].last);
  await allShown(everyone, 3);
  key(" ");
  await trainer.ended(3);
  key("\r");
  await sleep(300);
  key("\x1b");

  // A continuous test of one minute, ended early; Ann is hidden meanwhile.
  await sleep(300);
  key("3");
  await sleep(300);
  key("1\r");
  await sleep(300);
  key(" ");
  await trainer.atTick(4, 150);
  const other = await ann.page.browserContext().newPage();
  await other.bringToFront();
  await sleep(10000);
  await ann.page.bringToFront();
  await other.close();
  await trainer.atTick(4, kRuns[3].last);
  await allShown(everyone, 4);
  key("\x1b");
  await trainer.ended(4);
  await sleep(300);
  key("0");
  await sleep(300);
  key(" ");
  await trainer.stored();

  await t.test("every chosen tick's picture is the trainer's", async () => {
    for (const follower of everyone) await comparePictures(follower, follower.shots);
  });

  await t.test("every tick shown is within 10 ticks of the trainer's", async () => {
    for (const { name, page } of everyone) {
      const samples = await page.evaluate(() => zerathTest.followSamples);
      assert.ok(samples.length > 500, `${name}: ${samples.length} ticks shown`);
      const worst = offTrainer(samples, trainer);
      t.diagnostic(`${name}: ${samples.length} ticks shown, at most ${worst.ticks} off the trainer's`);
      assert.ok(worst.ticks <= 10, `${name}: ${JSON.stringify(worst)}`);
    }
  });

  await t.test("each run ends at the trainer's tick", async () => {
    const ends = kRuns.map(({ run }) => ({ run, tick: trainer.ended(run) }));
    for (const end of ends) end.tick = (await end.tick).tick;
    for (const { name, page } of everyone) {
      const theirs = await page.evaluate(() => zerathTest.followEnds);
      const expected = name === "Dee" ? ends.filter((e) => e.run >= 3) : ends;
      assert.deepEqual(theirs, expected, name);
    }
  });

  await t.test("the answer is in Ann's results file", () => {
    assert.match(trainer.resultsOf("Ann"), /\| +4\.5 +\|/);
  });

  for (const { name, page } of everyone) assert.deepEqual(page.problems, [], name);
});
