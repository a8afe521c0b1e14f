// Steps of a session on the page that several browser tests take.
import assert from "node:assert/strict";
import { atHold, atKeyWait, typeText } from "./support.mjs";

export async function expectEnded(page, status) {
  await page.waitForFunction(() => document.body.dataset.exitStatus !== undefined, { timeout: 60000 });
  assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), String(status));
  assert.deepEqual(page.errors, []);
}

// Holds the run at the tick where the headless tool's run ended, presses the
// key that ends it there, and lets it go on.
export async function endRunAt(page, run, tick, startKey = " ") {
  await page.evaluate((r, t) => {
    zerathTest.holdAt = { run: r, tick: t };
  }, run, tick);
  await page.keyboard.press(startKey);
  await atHold(page);
  await page.keyboard.press(" ");
  await page.evaluate(() => zerathTest.release());
}

// Through the welcome screen, the calibration and the instructions.
export async function toMenu(page) {
  await atKeyWait(page, 1);
  await page.keyboard.press(" ");
  await atKeyWait(page, 2);
  await page.keyboard.press(" ");
  await atKeyWait(page, 3);
}

// A single test stopped after about a second, with an estimate typed.
export async function oneSingleTest(page, estimate) {
  await page.keyboard.press("2");
  await page.keyboard.press(" ");
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await page.keyboard.press(" ");
  await typeText(page, estimate);
  await page.keyboard.press("Enter");
}

export async function answerFileName(page, name) {
  await page.waitForSelector("#console-input:not([hidden])", { timeout: 30000 });
  await page.type("#console-input", name);
  await page.keyboard.press("Enter");
}
