// The observer's score on the page: the block just stored as a table, and
// over every block in the browser the calibration that zerath-stats gives
// for the same files: the same words, the same picture.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import {
  atKeyWait, headlessTool, launchBrowser, out, pixelDifference, readPng, serveSite, storedFiles, typeText,
} from "./support.mjs";

const statsTool = path.join(path.dirname(headlessTool), "zerath-stats");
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

// Single tests with these estimates, stopped after half a second each, and
// the results stored under name.
async function session(page, estimates, name) {
  await atKeyWait(page, 1);
  await page.keyboard.press(" ");
  await atKeyWait(page, 2);
  await page.keyboard.press(" ");
  await atKeyWait(page, 3);
  await page.keyboard.press("2");
  for (const [i, estimate] of estimates.entries()) {
    await page.keyboard.press(" ");
    await new Promise((resolve) => setTimeout(resolve, 500));
    await page.keyboard.press(" ");
    await typeText(page, estimate);
    await page.keyboard.press("Enter");
    if (i + 1 < estimates.length) await page.waitForFunction(() => zerathTest.waiting);
  }
  await page.keyboard.press("Escape");
  await page.keyboard.press("0");
  await page.waitForSelector("#console-input:not([hidden])", { timeout: 30000 });
  await page.type("#console-input", name);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.body.dataset.exitStatus === "0", { timeout: 30000 });
}

// The score once it was drawn for the latest files.
async function shownScore(page, blocks) {
  await page.waitForFunction((n) => {
    const words = document.getElementById("score-words");
    // The detailed record is stored after the block: the figures are final
    // once the words speak of the rate shown.
    return words && words.textContent.startsWith(`all blocks: ${n} block`) &&
      words.textContent.includes("against the rate shown");
  }, { timeout: 30000 }, blocks);
  return page.evaluate(() => {
    const table = document.getElementById("score-block");
    const cells = (selector) => table ? Array.from(table.querySelectorAll(selector), (row) =>
      Array.from(row.children, (cell) => cell.textContent)) : null;
    const canvas = document.getElementById("score-plot");
    const rgba = canvas.getContext("2d").getImageData(0, 0, 640, 480).data;
    const rgb = [];
    for (let i = 0; i < rgba.length; i += 4) rgb.push(rgba[i], rgba[i + 1], rgba[i + 2]);
    return {
      caption: table && table.caption.textContent,
      head: cells("thead tr"), rows: cells("tbody tr"), foot: cells("tfoot tr"),
      words: document.getElementById("score-words").textContent, rgb,
    };
  });
}

// What zerath-stats says over the files: the words over all blocks, and its plot.
function statsOf(dir, names) {
  const files = names.map((name) => path.join(dir, name));
  const plot = path.join(dir, "plot.png");
  const summary = execFileSync(statsTool, ["--plot", plot, ...files], { encoding: "latin1" });
  return { words: summary.slice(summary.indexOf("all blocks:")), plot: readPng(plot) };
}

function expectSameScore(shown, expected, what) {
  assert.equal(shown.words, expected.words, `${what}: the words`);
  const diff = pixelDifference(Buffer.from(shown.rgb), expected.plot.rgb, 640);
  assert.equal(diff.count, 0, `${what}: ${diff.count} pixels of the plot differ, the first at ${JSON.stringify(diff.first)}`);
}

test("after a session the page shows its block and the calibration of all blocks in the browser", async () => {
  const dir = fs.mkdtempSync(path.join(out, "score-"));
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    document.addEventListener("DOMContentLoaded", () => {
      window.listAtFirst = document.getElementById("results-none").textContent;
    });
  });
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(String(error)));
  await page.goto(`${server.url}?seed=21`);
  await atKeyWait(page, 1);
  assert.equal(await page.evaluate(() => window.listAtFirst), "Loading…");
  assert.equal(await page.$eval("#results-none", (p) => p.textContent), "None yet.");
  assert.equal(await page.$eval("#score", (s) => s.hidden), true, "no score without a block");

  await session(page, ["3", "12.5", "0"], "score.txt");
  let files = await storedFiles(page, { records: true });
  fs.writeFileSync(path.join(dir, "score.txt"), files["score.txt"]);
  // The page keeps the detailed records beside its blocks, as the program does.
  assert.ok(files["sessions.jsonl"], "a detailed record beside the block");
  fs.writeFileSync(path.join(dir, "sessions.jsonl"), files["sessions.jsonl"]);
  const shown = await shownScore(page, 1);
  // The table holds the block's own rows and lines.
  const text = files["score.txt"].toString("latin1");
  const rows = [...text.matchAll(/^ +([0-9.]+) +\| +([0-9.]+) +\| +(-?[0-9.]+)%\r$/gm)]
    .map(([, s, e, p]) => [s, e, `${p} %`]);
  assert.equal(rows.length, 3);
  assert.deepEqual(shown.head, [["simulated", "estimated", "error"]]);
  assert.deepEqual(shown.rows, rows);
  assert.deepEqual(shown.rows.map((row) => row[1]), ["3.0", "12.5", "0.0"]);
  const mean = text.match(/^mean error +: +(-?[0-9.]+)%\r$/m)[1];
  const rms = text.match(/^mean squared error: +(-?[0-9.]+)%\r$/m)[1];
  assert.deepEqual(shown.foot, [["mean error", `${mean} %`], ["RMS error", `${rms} %`]]);
  assert.match(shown.caption, /stored in score\.txt$/);
  expectSameScore(shown, statsOf(dir, ["score.txt"]), "one block");

  // The next visit shows the calibration at once; a second session in
  // another file adds its block to it.
  await page.reload();
  await shownScore(page, 1);
  assert.equal(await page.$("#score-block"), null, "no block was just stored");
  await session(page, ["20", "1"], "other.txt");
  files = await storedFiles(page, { records: true });
  fs.writeFileSync(path.join(dir, "other.txt"), files["other.txt"]);
  fs.writeFileSync(path.join(dir, "sessions.jsonl"), files["sessions.jsonl"]);
  const both = await shownScore(page, 2);
  assert.match(both.caption, /stored in other\.txt$/);
  assert.equal(both.rows.length, 2);
  expectSameScore(both, statsOf(dir, ["other.txt", "score.txt"]), "two blocks");
  assert.deepEqual(page.errors, []);
  await context.close();
});
