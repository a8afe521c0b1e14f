// What the page keeps and what it counts when the browser does not play
// along, in chromium and in firefox: the browser killed right after an
// estimate was accepted, and the page hidden behind another tab during a
// run.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { endRunAt, toMenu } from "./steps.mjs";
import {
  browserName, canvasRgb, fromLineTwo, launchBrowser, openPage, out, runEnds, runHeadless, serveSite, storedFiles,
  typeText,
} from "./support.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let server;
// The headless tool's block of two single tests with seed 5, estimated 7 and 9.
let expected;
let ends;

before(async () => {
  server = await serveSite();
  const dir = fs.mkdtempSync(path.join(out, "durable-"));
  runHeadless(dir, ["--seed", "5", "--trace", "trace.jsonl", "--keys",
    'Space +1 Space +1 2 Space +3 Space "7" Enter Space +3 Space "9" Enter'], "zerath-results.txt\n");
  ends = runEnds(path.join(dir, "trace.jsonl"));
  expected = fs.readFileSync(path.join(dir, "zerath-results.txt"));
});

after(() => {
  if (server) server.close();
});

// The estimate is typed and accepted; resolves once the prompt has returned
// (the next key read asks for Escape or the next test).
async function estimate(page, text) {
  const reads = await page.evaluate(() => zerathTest.keyWaits);
  await typeText(page, text);
  await page.keyboard.press("Enter");
  await page.waitForFunction((n) => zerathTest.keyWaits > n && zerathTest.waiting && zerathTest.wanted === "any",
    { polling: 5, timeout: 30000 }, reads + text.length);
}

// The browser and every process it started, as a crash or the OOM killer
// would end them: no code of the browser runs after this.
async function killBrowser(browser) {
  const child = browser.process();
  const exited = child.exitCode !== null ? Promise.resolve() : new Promise((resolve) => child.once("exit", resolve));
  try {
    process.kill(-child.pid, "SIGKILL");  // its process group
  } catch (e) {
    process.kill(child.pid, "SIGKILL");
  }
  await exited;
}

test("the browser killed 100 ms after two estimates were accepted: the next load stores both, once", async () => {
  const profile = fs.mkdtempSync(path.join(out, `${browserName}-profile-`));
  const first = await launchBrowser({ profile });
  const page = await openPage(first, server.url, "?seed=5");
  await toMenu(page);
  await page.keyboard.press("2");
  await endRunAt(page, 1, ends[1]);
  await estimate(page, "7");
  await endRunAt(page, 2, ends[2]);
  await estimate(page, "9");
  await sleep(100);
  const killedAt = new Date();
  await killBrowser(first);

  const again = await launchBrowser({ profile });
  try {
    const next = await openPage(again, server.url, "?seed=5");
    await next.waitForFunction(() => zerathTest.storeLoaded && zerathTest.recovered, { timeout: 30000 });
    const files = await storedFiles(next);
    assert.deepEqual(Object.keys(files), ["zerath-results.txt"]);
    assert.equal(fromLineTwo(files["zerath-results.txt"]), fromLineTwo(expected));
    const notices = await next.$$eval("#notices .notice", (all) => all.map((n) => n.textContent.replace(/ Dismiss$/, "")));
    const when = `${killedAt.getHours()}:${String(killedAt.getMinutes()).padStart(2, "0")}`;
    assert.deepEqual(notices.map((n) => n.replace(/at \d+:\d\d/, `at ${when}`)),
      [`The 2 estimates of the session interrupted at ${when} were saved to zerath-results.txt.`]);
    // Both copies of the journal are gone: a further load stores nothing again.
    await next.reload();
    await next.waitForFunction(() => zerathTest.storeLoaded && zerathTest.recovered, { timeout: 30000 });
    assert.equal((await storedFiles(next))["zerath-results.txt"].length, files["zerath-results.txt"].length);
    assert.equal(await next.$$eval("#notices .notice", (all) => all.length), 0);
  } finally {
    await again.close();
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  }
});

// The sentence's band across the middle of the sky (rows 232 to 247): dark,
// with the sentence's ink in one colour.
function bandColours(rgb) {
  const counts = new Map();
  for (let y = 232; y < 248; ++y)
    for (let x = 0; x < 640; ++x) {
      const at = (y * 640 + x) * 3;
      const key = `${rgb[at]},${rgb[at + 1]},${rgb[at + 2]}`;
      counts.set(key, (counts.get(key) || 0) + 1);
    }
  return counts;
}

const startSingle = async (page) => {
  await page.keyboard.press("2");
  await page.keyboard.press(" ");
};
const startContinuous = async (page) => {
  await page.keyboard.press("3");
  await page.keyboard.press("1");
  await page.keyboard.press("Enter");
  await page.keyboard.press(" ");
};

// Ways a page goes unseen: behind another tab (the browser says so), or its
// timers held back with no word (as a browser may throttle a page it does
// not show): the next timer of the page fires 1.5 s late.
const behindTab = {
  hide: async (page) => {
    const other = await page.browser().newPage();
    await other.bringToFront();
  },
  show: (page) => page.bringToFront(),
};
const heldTimers = {
  hide: (page) => page.evaluate(() => {
    window.zerathHoldNextTimer = true;
  }),
  show: async () => {},
};
function holdableTimers() {
  const setTimer = window.setTimeout;
  window.setTimeout = (work, ms, ...rest) => {
    const late = window.zerathHoldNextTimer ? 1500 : 0;
    window.zerathHoldNextTimer = false;
    return setTimer(work, ms + late, ...rest);
  };
}

const runs = [
  { name: "a single test hidden behind another tab", start: startSingle, unseen: behindTab },
  { name: "a continuous test hidden behind another tab", start: startContinuous, unseen: behindTab },
  { name: "a single test whose timers are held back", start: startSingle, unseen: heldTimers },
];

for (const run of runs) {
  test(`${run.name} pauses; its ticks are the time it was shown`, async () => {
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage();
      page.errors = [];
      page.on("pageerror", (error) => page.errors.push(String(error)));
      await page.evaluateOnNewDocument(holdableTimers);
      await page.goto(`${server.url}?seed=5`);
      await toMenu(page);
      await run.start(page);
      await page.waitForFunction(() => zerathTest.lastTick?.run === 1 && zerathTest.lastTick.tick >= 200,
        { timeout: 30000 });
      const hiddenAt = await page.evaluate(() => performance.now());
      await run.unseen.hide(page);
      await page.waitForFunction(() => zerathTest.pauses === 1, { timeout: 10000 });
      const pausedTick = await page.evaluate(() => zerathTest.lastTick.tick);
      await sleep(5000);
      assert.equal(await page.evaluate(() => zerathTest.lastTick.tick), pausedTick, "no tick while paused");

      await run.unseen.show(page);
      await page.waitForFunction(() => zerathTest.waiting && zerathTest.painted, { timeout: 10000 });
      const sky = await canvasRgb(page);
      assert.equal(sky.length, 640 * 480 * 3);
      const colours = [...bandColours(sky).entries()].sort((a, b) => b[1] - a[1]);
      assert.equal(colours.length, 2, JSON.stringify(colours));
      assert.ok(colours[1][1] > 54 * 6 && colours[1][1] < 54 * 40, JSON.stringify(colours));

      const resumedAt = await page.evaluate(() => performance.now());
      await page.keyboard.press(" ");
      await sleep(2000);
      const { runStart, lastTick } = await page.evaluate(() => ({ runStart: zerathTest.runStart, lastTick: zerathTest.lastTick }));
      assert.equal(lastTick.run, 1);
      const shownMs = (hiddenAt - runStart.at) + (lastTick.at - resumedAt);
      const hundredths = shownMs / 10;
      assert.ok(Math.abs(lastTick.tick - hundredths) <= 0.05 * hundredths + 15,
        `${lastTick.tick} ticks in ${shownMs.toFixed(0)} ms shown`);
      assert.equal(await page.evaluate(() => zerathTest.pauses), 1);
      assert.deepEqual(page.errors, []);
    } finally {
      await browser.close();
    }
  });
}
