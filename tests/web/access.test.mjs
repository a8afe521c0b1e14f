// The page for everyone: axe-core finds no violation on any of its screens
// (by day and by night), the sky's words reach the live region, "?" opens
// the keys, night mode follows a dark colour scheme, and the line under the
// results list says when this browser may delete them.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { answerFileName, expectEnded, toMenu } from "./steps.mjs";
import { atKeyWait, inFirefox, launchBrowser, openPage, serveSite, typeText } from "./support.mjs";

const axeFile = path.join(path.dirname(new URL(import.meta.url).pathname), "node_modules/axe-core/axe.min.js");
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

// axe-core's violations on the page as it is now: [] when none.
async function violations(page) {
  if (!(await page.evaluate(() => typeof axe !== "undefined"))) await page.addScriptTag({ path: axeFile });
  return page.evaluate(async () => {
    const found = await axe.run(document, { resultTypes: ["violations"] });
    return found.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
}

async function expectNoViolation(page, screen) {
  assert.deepEqual(await violations(page), [], screen);
}

const skyWords = (page) => page.$eval("#sky-words", (p) => p.textContent);

// The browser's answer to a request for lasting storage, set before the page loads.
async function persistAnswers(page, granted) {
  await page.evaluateOnNewDocument((answer) => {
    navigator.storage.persist = async () => answer;
    navigator.storage.persisted = async () => false;
  }, granted);
}

test("every screen by day and by night without a violation; the sky's words in the live region", async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(String(error)));
  await persistAnswers(page, false);
  await page.goto(server.url + "?seed=5");
  await atKeyWait(page, 1);
  assert.equal(await skyWords(page), [
    "Welcome to this little meteor simulation!",
    "Before you can start with the simulation, the software has to",
    "determine the speed of your computer/graphics card. This is",
    "necessary to ensure, that the \"internal clock\" runs at the right",
    "speed! The calibration may take up to a minute.",
    "Sit down, relax, and enjoy ... :-)",
    "Press any key to start the calibration!"].join("\n"));
  await expectNoViolation(page, "welcome");
  await page.click("#settings summary");
  await expectNoViolation(page, "welcome with the options open");
  await page.click("#settings summary");
  await page.click("#night");
  await expectNoViolation(page, "welcome by night");
  await page.click("#night");
  await page.focus("#screen");

  await page.keyboard.press(" ");
  await atKeyWait(page, 2);
  assert.match(await skyWords(page), /^Well, that was it!\n[^]*Press any key to start the simulation!$/);
  await page.keyboard.press(" ");
  await atKeyWait(page, 3);
  assert.equal(await skyWords(page), "Training (1), single Test (2), continuos Test (3) or Quit (0)?");
  await expectNoViolation(page, "menu");

  // A single test: its screen, the prompt, and the number as it is typed.
  await page.keyboard.press("2");
  await atKeyWait(page, 4);
  assert.equal(await skyWords(page), "Press any key to start test No. 1.\nIf you think you got the number, press again any key!");
  await page.keyboard.press(" ");
  await new Promise((resolve) => setTimeout(resolve, 500));
  await page.keyboard.press(" ");
  await atKeyWait(page, 6);
  assert.equal(await skyWords(page), "Number of meteors per second:");
  await typeText(page, "12");
  await atKeyWait(page, 8);
  assert.equal(await skyWords(page), "Number of meteors per second: 12");
  await page.keyboard.press("Backspace");
  await atKeyWait(page, 9);
  assert.equal(await skyWords(page), "Number of meteors per second: 1");
  await expectNoViolation(page, "a prompt");
  await page.keyboard.press("Enter");
  await atKeyWait(page, 10);
  assert.match(await skyWords(page), /^Press ESC to quit test\.\nPress any other key for test No\. 2\.$/);
  await page.keyboard.press("Escape");
  await atKeyWait(page, 11);
  await page.keyboard.press("0");

  // The console's question, the end, the stored file with the line under it.
  await page.waitForSelector("#console-input:not([hidden])", { timeout: 30000 });
  await expectNoViolation(page, "the file name question");
  await answerFileName(page, "access.txt");
  await expectEnded(page, 0);
  await page.waitForSelector("#results a[download]");
  await page.waitForSelector("#storage-line:not([hidden])", { timeout: 10000 });
  await expectNoViolation(page, "the end, with the stored file");
  await page.click("#night");
  await expectNoViolation(page, "the end by night");

  // Lasting storage granted: no line, the file still listed.
  await persistAnswers(page, true);
  await page.reload();
  await page.waitForSelector("#results a[download]");
  await page.waitForFunction(() => zerathTest.storeLoaded);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.$eval("#storage-line", (p) => p.hidden), true, "lasting storage: no line");
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('"?" and the header\'s link open the keys; the program never sees "?"', async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, server.url, "?seed=5");
  await atKeyWait(page, 1);
  await page.keyboard.press("?");
  await page.waitForSelector("#help[open]");
  await expectNoViolation(page, "the keys");
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.getElementById("help").open);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.evaluate(() => zerathTest.keyWaits), 1, "the welcome screen still waits");
  await page.click("#help-link");
  await page.waitForSelector("#help[open]");
  await page.click("#help button");
  await page.waitForFunction(() => !document.getElementById("help").open);
  await context.close();
});

// The page's own controls: how bright their words and faces are (0..1).
async function brightness(page) {
  return page.evaluate(() => {
    const light = (colour) => {
      const [r, g, b] = colour.match(/[\d.]+/g).map(Number);
      return Math.max(r, g, b) / 255;
    };
    const blue = (colour) => colour.match(/[\d.]+/g).map(Number)[2] / 255;
    const controls = [...document.querySelectorAll("header button, header a, header summary, #results h2, main .note")];
    return {
      night: document.documentElement.classList.contains("night"),
      faces: Math.max(...controls.map((c) => light(getComputedStyle(c).backgroundColor))),
      blueOfWords: Math.max(...controls.map((c) => blue(getComputedStyle(c).color))),
    };
  });
}

test("night mode by default in a dark colour scheme: dim red on black, no light button; the choice is kept", async (t) => {
  if (inFirefox) {
    t.skip("the colour scheme is emulated in Chromium only");
    return;
  }
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await page.goto(server.url + "?seed=5");
  await atKeyWait(page, 1);
  const night = await brightness(page);
  assert.equal(night.night, true);
  assert.ok(night.faces < 0.15 && night.blueOfWords < 0.3, JSON.stringify(night));
  assert.equal(await page.$eval("#night", (b) => b.getAttribute("aria-pressed")), "true");
  // Turned off, it stays off on the next visit; a light scheme starts by day.
  await page.click("#night");
  await page.reload();
  await atKeyWait(page, 1);
  assert.equal((await brightness(page)).night, false);
  const light = await context.newPage();
  await light.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  await light.evaluateOnNewDocument(() => localStorage.clear());
  await light.goto(server.url + "?seed=5");
  await atKeyWait(light, 1);
  assert.equal((await brightness(light)).night, false);
  await context.close();
});
