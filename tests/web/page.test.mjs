// The page in headless chromium or firefox with real key events: the same
// screens as zerath-headless for the same seed and keys, the same results
// block in the browser's storage, nothing complete lost by a reload or a
// closed page.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { answerFileName, endRunAt, expectEnded, oneSingleTest, toMenu } from "./steps.mjs";
import {
  atHold, atKeyWait, canvasRgb, fromLineTwo, inFirefox, launchBrowser, openPage, out, pixelDifference,
  readPng, root, runEnds, runHeadless, serveSite, storedFiles, typeText,
} from "./support.mjs";

let server;
let browser;

before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// Each test in its own profile: its own storage, its own last file name.
async function freshPage(query) {
  const context = await browser.createBrowserContext();
  return { context, page: await openPage(context, server.url, query) };
}

async function expectCanvas(page, pngFile, what) {
  const png = readPng(pngFile);
  const shown = await canvasRgb(page);
  const diff = pixelDifference(shown, png.rgb, png.width);
  assert.equal(diff.count, 0, `${what}: ${diff.count} pixels differ, the first at ${JSON.stringify(diff.first)}`);
}

test("welcome, calibration, instructions and menu are the headless tool's pictures", async () => {
  const dir = fs.mkdtempSync(path.join(out, "screens-"));
  runHeadless(dir, ["--seed", "7", "--keys", "Space +1 Space +1 0", "--shot-at-wait", "1:welcome.png",
    "--shot-at-wait", "2:instructions.png", "--shot-at-wait", "3:menu.png",
    "--shot-at-tick", "0:2500:calibration.png"]);
  const { context, page } = await freshPage("?seed=7");
  await atKeyWait(page, 1);
  await expectCanvas(page, path.join(dir, "welcome.png"), "welcome screen");
  // Under load, with meteors: the calibration's second half.  F1 is any key
  // too, read whole: its scan code must not dismiss the instructions.
  await page.evaluate(() => {
    zerathTest.holdAt = { run: 0, tick: 2500 };
  });
  await page.keyboard.press("F1");
  await atHold(page);
  await expectCanvas(page, path.join(dir, "calibration.png"), "calibration at tick 2500");
  await page.evaluate(() => zerathTest.release());
  // The 0 and the scan code of F1 were two reads.
  await atKeyWait(page, 3);
  await expectCanvas(page, path.join(dir, "instructions.png"), "instructions screen");
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.evaluate(() => zerathTest.keyWaits), 3, "the instructions wait for a key");
  await page.keyboard.press(" ");
  await atKeyWait(page, 4);
  await expectCanvas(page, path.join(dir, "menu.png"), "menu");
  await page.keyboard.press("0");
  await expectEnded(page, 0);
  await context.close();
});

// A run at 100 meteors per second held at ticks close together and apart:
// the picture then shown is whole (every change since the last paint
// painted, also one put off for a frame of the display), and the page
// paints no more than once a display frame, asking for no animation frame;
// the program wakes once for every two ticks.
test("a busy run's canvas is the headless tool's picture at every tick held, painted at most once a frame", async () => {
  const ticks = [150, 151, 400];
  const dir = fs.mkdtempSync(path.join(out, "busy-"));
  runHeadless(dir, ["--seed", "5", "--keys", 'Space +1 Space +1 1 "100" Enter Space +5',
    ...ticks.flatMap((tick) => ["--shot-at-tick", `1:${tick}:${tick}.png`])]);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(String(error)));
  // The frames the site's own scripts ask for (not those of the test's
  // waits, which puppeteer polls at every animation frame): a call with a
  // site's script (page.js, zerath.js, ...) on its stack.
  await page.evaluateOnNewDocument(() => {
    const ask = window.requestAnimationFrame.bind(window);
    window.animationFramesAsked = 0;
    window.requestAnimationFrame = (callback) => {
      if (/\/[\w-]+\.js:\d+:\d+/.test(new Error().stack)) window.animationFramesAsked += 1;
      return ask(callback);
    };
  });
  await page.goto(`${server.url}?seed=5`);
  await toMenu(page);
  await page.keyboard.press("1");
  await typeText(page, "100");
  await page.keyboard.press("Enter");
  await page.evaluate(() => zerathTest.resetWork());
  for (const [i, tick] of ticks.entries()) {
    await page.evaluate((t) => {
      zerathTest.holdAt = { run: 1, tick: t };
    }, tick);
    if (i === 0) await page.keyboard.press(" ");
    else await page.evaluate(() => zerathTest.release());
    await atHold(page);
    await expectCanvas(page, path.join(dir, `${tick}.png`), `run at 100 per second, tick ${tick}`);
  }
  assert.equal(await page.evaluate(() => window.animationFramesAsked), 0);
  const { frames, leastGapMs } = await page.evaluate(() => zerathTest.paints);
  assert.ok(frames >= 50, `${frames} paints in 4 s of a busy run`);
  assert.ok(leastGapMs >= 15, `two paints ${leastGapMs} ms apart`);
  // Ticks 10 ms apart, closer than a display frame, share a wake-up.
  const { ticks: ticksRun, wakes } = await page.evaluate(() => zerathTest.work);
  assert.ok(ticksRun >= 400 && wakes <= ticksRun / 2 + 3, `${wakes} wake-ups for ${ticksRun} ticks`);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test("a training run and a single test: the downloaded file holds the headless tool's block", async () => {
  const dir = fs.mkdtempSync(path.join(out, "session-"));
  runHeadless(dir, ["--seed", "11", "--trace", "trace.jsonl", "--keys",
    'Space +1 Space +1 1 "5" Enter Space +2 Space "0" Enter 2 Space +3 Space "7" Enter Esc 0'], "session.txt\n");
  const ends = runEnds(path.join(dir, "trace.jsonl"));
  const expected = fs.readFileSync(path.join(dir, "session.txt"));

  const { context, page } = await freshPage("?seed=11");
  await toMenu(page);
  await page.keyboard.press("1");
  await typeText(page, "5");
  await page.keyboard.press("Enter");
  await endRunAt(page, 1, ends[1]);
  await typeText(page, "0");
  await page.keyboard.press("Enter");
  await page.keyboard.press("2");
  await endRunAt(page, 2, ends[2]);
  await typeText(page, "7");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Escape");
  await page.keyboard.press("0");
  await answerFileName(page, "session.txt");
  await expectEnded(page, 0);
  assert.match(await page.evaluate(() => document.getElementById("console").textContent),
    /Filename for storing\/appending the test data: session\.txt\nThe results were appended to session\.txt\./);

  const files = await storedFiles(page);
  assert.deepEqual(Object.keys(files), ["session.txt"]);
  assert.ok(files["session.txt"].includes(Buffer.from("|    7.0    |")), "the estimate is in the file");
  assert.equal(fromLineTwo(files["session.txt"]), fromLineTwo(expected));
  await context.close();
});

test("a reload in the middle of a test keeps the complete estimates", async () => {
  const dir = fs.mkdtempSync(path.join(out, "reload-"));
  // The end of the key script is a quit request during the second test's run.
  runHeadless(dir, ["--seed", "5", "--trace", "trace.jsonl", "--keys",
    'Space +1 Space +1 2 Space +3 Space "7" Enter Space +2'], "zerath-results.txt\n");
  const ends = runEnds(path.join(dir, "trace.jsonl"));
  const expected = fs.readFileSync(path.join(dir, "zerath-results.txt"));

  const { context, page } = await freshPage("?seed=5");
  await toMenu(page);
  await page.keyboard.press("2");
  await endRunAt(page, 1, ends[1]);
  await typeText(page, "7");
  await page.keyboard.press("Enter");
  // The next test's run is in progress when the page reloads.
  await page.evaluate(() => {
    zerathTest.holdAt = { run: 2, tick: 150 };
  });
  await page.keyboard.press(" ");
  await atHold(page);
  await page.reload();
  await atKeyWait(page, 1);
  const files = await storedFiles(page);
  assert.deepEqual(Object.keys(files), ["zerath-results.txt"]);
  assert.equal(fromLineTwo(files["zerath-results.txt"]), fromLineTwo(expected));
  await context.close();
});

test("a closed page is a quit request that saves the results", async () => {
  const { context, page } = await freshPage("?seed=3");
  await toMenu(page);
  await oneSingleTest(page, "3");
  await page.waitForFunction(() => zerathTest.waiting);
  await page.close();

  const again = await openPage(context, server.url, "?seed=3");
  await atKeyWait(again, 1);
  const files = await storedFiles(again);
  assert.deepEqual(Object.keys(files), ["zerath-results.txt"]);
  const text = files["zerath-results.txt"].toString("latin1");
  assert.match(text, /\r\n   +[0-9.]+   \|    3\.0    \|/);
  assert.equal(text.match(/\|    3\.0    \|/g).length, 1);
  await context.close();
});

test("a comma typed into a number is the decimal point", async () => {
  const { context, page } = await freshPage("?seed=3");
  await toMenu(page);
  await oneSingleTest(page, "2,5");
  await page.keyboard.press("Escape");
  await page.keyboard.press("0");
  await answerFileName(page, "comma.txt");
  await expectEnded(page, 0);
  const files = await storedFiles(page);
  assert.ok(files["comma.txt"].includes(Buffer.from("|    2.5    |")), "2,5 is recorded as 2.5");
  await context.close();
});

test("an empty file name shows the block on the page console and stores nothing", async () => {
  const { context, page } = await freshPage("?seed=3");
  await toMenu(page);
  await oneSingleTest(page, "4");
  await page.keyboard.press("Escape");
  await page.keyboard.press("0");
  // Outside the stored folder a file would be lost with the page: refused,
  // and the name is asked for again.
  await answerFileName(page, "../outside.txt");
  await page.waitForFunction(() => /Cannot write the results to \.\.\/outside\.txt: .+\n.*Filename/s
    .test(document.getElementById("console-text").textContent), { timeout: 30000 });
  await answerFileName(page, "");
  await expectEnded(page, 0);
  const shown = await page.evaluate(() => document.getElementById("console-text").textContent);
  assert.match(shown, /test data: \ndate      : [0-9/]+  [0-9:]+\nparameters: -s 1 -r 2\.0 -v 50 -rp -50 50 -pt 3 -st 300\n/);
  assert.match(shown, /\|    4\.0    \|/);
  assert.match(shown, /mean squared error: +[0-9.]+%\n\n$/);
  assert.deepEqual(Object.keys(await storedFiles(page)), []);
  await context.close();
});

// Freezing a page is a DevTools call of Chromium's own.
test("a run frozen in the background pauses, then goes on at its pace without racing to catch up",
  { skip: inFirefox && "Firefox has no way to freeze a page from outside" }, async () => {
  const { context, page } = await freshPage("?seed=7");
  await toMenu(page);
  await page.keyboard.press("1");
  await typeText(page, "1");
  await page.keyboard.press("Enter");
  await page.keyboard.press(" ");
  await page.waitForFunction(() => zerathTest.lastTick.run === 1 && zerathTest.lastTick.tick > 50);
  // As a browser holds a page in the background: no task runs for 3 s.
  const cdp = await page.createCDPSession();
  await cdp.send("Page.setWebLifecycleState", { state: "frozen" });
  const frozenAt = await page.evaluate(() => zerathTest.lastTick.tick);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  await cdp.send("Page.setWebLifecycleState", { state: "active" });
  // A frozen page counts as hidden, and stays so until it is brought to the
  // front again: the run waits for a key with the pause sentence.
  const other = await context.newPage();
  await other.bringToFront();
  await page.bringToFront();
  await page.waitForFunction(() => zerathTest.pauses === 1 && zerathTest.waiting && !document.hidden,
    { timeout: 5000 });
  const pausedAt = await page.evaluate(() => zerathTest.lastTick.tick);
  assert.ok(pausedAt - frozenAt <= 2, `${pausedAt - frozenAt} ticks after the stall before the pause`);
  await page.keyboard.press(" ");
  await new Promise((resolve) => setTimeout(resolve, 1000));
  // Ticks behind real time since the run began: the 300 ticks missed while
  // frozen stay missed.  A run that raced to catch up would be level again.
  const behind = await page.evaluate(() => {
    const { tick, at } = zerathTest.lastTick;
    return Math.round((at - zerathTest.runStart.at) / 10) + 1 - tick;
  });
  assert.ok(behind > 150, `${behind} ticks behind real time after a stall of 300`);
  const now = await page.evaluate(() => zerathTest.lastTick.tick);
  assert.ok(now - pausedAt >= 50 && now - pausedAt <= 150, `${now - pausedAt} ticks in the second after the pause`);
  assert.equal(await page.evaluate(() => zerathTest.pauses), 1);
  await page.keyboard.press(" ");
  await context.close();
});

test("a bad command line shows the usage text on the page console", async () => {
  const { context, page } = await freshPage("?args=-s%209");
  const usage = fs.readFileSync(path.join(root, "tests/shell/fixtures/usage.txt"), "latin1");
  await page.waitForFunction((text) => document.getElementById("console-text").textContent === text,
    { timeout: 30000 }, usage).catch(() => {});
  assert.equal(await page.evaluate(() => document.getElementById("console-text").textContent), usage);
  await page.keyboard.press(" ");
  await expectEnded(page, 2);
  // A seed that is no number is refused, never taken for a random one.
  await page.goto(`${server.url}?seed=7x`);
  await expectEnded(page, 2);
  assert.match(await page.evaluate(() => document.getElementById("console-text").textContent),
    /^zerath: \?seed= wants a decimal number from 0 to 18446744073709551615\n$/);
  await context.close();
});

test("the console keeps its last 2000 lines, the latest whole", async () => {
  const { context, page } = await freshPage("?seed=7");
  await atKeyWait(page, 1);
  const shown = await page.evaluate(() => {
    for (let i = 1; i <= 2500; ++i) Module.print(`line ${i}`);
    Module.print("half");
    return document.getElementById("console-text").textContent.split("\n");
  });
  // The last 1999 printed lines and the empty line the next print goes to.
  assert.equal(shown.length, 2000);
  assert.equal(shown[0], "line 503");
  assert.deepEqual(shown.slice(-3), ["line 2500", "half", ""]);
  await context.close();
});
