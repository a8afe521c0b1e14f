// The page keeps every estimate, in chromium and in firefox: the journal of
// a session that ends with no code run (a closed tab or window, a reload),
// two tabs on one file name, storage that refuses, is full or does not
// answer, and names that are no plain keys.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { answerFileName, endRunAt, expectEnded, oneSingleTest, toMenu } from "./steps.mjs";
import {
  atKeyWait, fromLineTwo, inFirefox, launchBrowser, openPage, out, runEnds, runHeadless, serveSite,
  storedFiles, typeText,
} from "./support.mjs";

let server;
let browser;
// The headless tool's block of a single test with seed 5, estimated 7.
let expected;
let ends;

before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
  const dir = fs.mkdtempSync(path.join(out, "journal-"));
  runHeadless(dir, ["--seed", "5", "--trace", "trace.jsonl", "--keys",
    'Space +1 Space +1 2 Space +3 Space "7" Enter'], "zerath-results.txt\n");
  ends = runEnds(path.join(dir, "trace.jsonl"));
  expected = fs.readFileSync(path.join(dir, "zerath-results.txt"));
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// The single test of `expected`, up to its accepted estimate: the journal
// holds the block then.
async function estimateSeven(page) {
  await toMenu(page);
  await page.keyboard.press("2");
  await endRunAt(page, 1, ends[1]);
  await typeText(page, "7");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => localStorage.getItem(`zerath-journal:${zerathTest.session}`) !== null);
}

// The notices on the page, with the bytes of their download links.
async function noticesOf(page) {
  return (await page.evaluate(async () => {
    const found = [];
    for (const notice of document.querySelectorAll("#notices .notice")) {
      const link = notice.querySelector("a[download]");
      const bytes = link ? Array.from(new Uint8Array(await (await fetch(link.href)).arrayBuffer())) : null;
      found.push({ text: notice.textContent, name: link ? link.download : null, bytes });
    }
    return found;
  })).map((n) => ({ ...n, bytes: n.bytes && Buffer.from(n.bytes) }));
}

async function filesOnceListed(page) {
  await page.waitForFunction(() => zerathTest.storeLoaded && zerathTest.recovered, { timeout: 30000 });
  return storedFiles(page);
}

function clockTime(date) {
  return `${date.getHours()}:${String(date.getMinutes()).padStart(2, "0")}`;
}

// A new window in firefox (a new browsing context of type window), its page.
async function newWindow(context) {
  const before = new Set(await context.pages());
  await context.userContext.createBrowsingContext("window");
  const page = (await context.pages()).find((p) => !before.has(p));
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(String(error)));
  await page.goto(`${server.url}?seed=5`);
  return page;
}

const endings = [
  { name: "the tab closed", end: (page) => page.close() },
  { name: "a reload", end: (page) => page.reload() },
  { name: "the window closed", firefox: true, end: (page) => page.close() },
];

for (const ending of endings) {
  test(`${ending.name} with no code run: the next load saves the estimate and says so`,
    { skip: ending.firefox && !inFirefox && "a window of its own is tested in firefox" }, async () => {
      const context = await browser.createBrowserContext();
      const page = ending.firefox ? await newWindow(context) : await openPage(context, server.url, "?seed=5");
      await estimateSeven(page);
      const times = [clockTime(new Date())];
      await page.evaluate(() => {
        zerathTest.noQuitPath = true;
      });
      await ending.end(page);
      const again = ending.name === "a reload" ? page : await openPage(context, server.url, "?seed=5");
      await again.waitForFunction(() => document.querySelector("#notices .notice"), { timeout: 30000 });
      times.push(clockTime(new Date()));
      const files = await filesOnceListed(again);
      assert.deepEqual(Object.keys(files), ["zerath-results.txt"]);
      assert.equal(fromLineTwo(files["zerath-results.txt"]), fromLineTwo(expected));
      const [notice, ...others] = await noticesOf(again);
      assert.deepEqual(others, []);
      const said = notice.text.replace(/ Dismiss$/, "");
      assert.ok(times.some((t) => said === `The one estimate of the session interrupted at ${t} was saved to zerath-results.txt.`),
        `${said} (at ${times.join(" or ")})`);
      // It stays until dismissed; the journal is gone, so the next load
      // neither says it again nor stores the block twice.
      await again.click("#notices .notice button");
      assert.deepEqual(await noticesOf(again), []);
      await again.reload();
      const later = await filesOnceListed(again);
      assert.deepEqual(await noticesOf(again), []);
      assert.equal(fromLineTwo(later["zerath-results.txt"]), fromLineTwo(expected));
      await context.close();
    });
}

test("a tab or window closed right after an estimate keeps it, whichever way it is kept",
  async () => {
    const context = await browser.createBrowserContext();
    const page = inFirefox ? await newWindow(context) : await openPage(context, server.url, "?seed=5");
    await estimateSeven(page);
    await page.close();
    const again = await openPage(context, server.url, "?seed=5");
    const files = await filesOnceListed(again);
    assert.deepEqual(Object.keys(files), ["zerath-results.txt"]);
    assert.equal(fromLineTwo(files["zerath-results.txt"]), fromLineTwo(expected));
    await context.close();
  });

test("the journal of a session still open in another tab is not taken", async () => {
  const context = await browser.createBrowserContext();
  const first = await openPage(context, server.url, "?seed=5");
  await estimateSeven(first);
  const second = await openPage(context, server.url, "?seed=5");
  await second.waitForFunction(() => zerathTest.recovered, { timeout: 30000 });
  assert.deepEqual(await noticesOf(second), []);
  assert.deepEqual(await filesOnceListed(second), {});
  // The first tab's session goes on and stores its own block, once; the
  // other tab lists it.
  await first.bringToFront();
  await first.keyboard.press("Escape");
  await first.keyboard.press("0");
  await answerFileName(first, "open.txt");
  await expectEnded(first, 0);
  await second.waitForFunction(() => document.querySelector("#results a[download]"), { timeout: 10000 });
  const files = await storedFiles(second);
  assert.deepEqual(Object.keys(files), ["open.txt"]);
  assert.equal(fromLineTwo(files["open.txt"]), fromLineTwo(expected));
  await context.close();
});

// A session taken to its end in the tab in front: one estimate, quit, a name.
async function sessionTo(page, estimate, name) {
  await page.bringToFront();
  await toMenu(page);
  await oneSingleTest(page, estimate);
  await page.keyboard.press("Escape");
  await page.keyboard.press("0");
  await answerFileName(page, name);
  await expectEnded(page, 0);
}

test("two tabs appending to one name keep both blocks; a deleted file stays deleted", async () => {
  const context = await browser.createBrowserContext();
  // All three are open before any of them stores.
  const tabs = [];
  for (let i = 0; i < 3; ++i) {
    const tab = await openPage(context, server.url, `?seed=${i + 1}`);
    await atKeyWait(tab, 1);
    tabs.push(tab);
  }
  await sessionTo(tabs[0], "3", "shared.txt");
  await sessionTo(tabs[1], "4", "shared.txt");
  const reader = await openPage(context, server.url, "?seed=8");
  const shared = (await filesOnceListed(reader))["shared.txt"].toString("latin1");
  await reader.close();
  const blocks = shared.split(/(?=date      : )/);
  assert.equal(blocks.length, 2, shared);
  assert.match(blocks[0], /\|    3\.0    \|/);
  assert.match(blocks[1], /\|    4\.0    \|/);
  assert.equal(await tabs[1].evaluate(() => document.body.textContent.includes("appended to shared.txt")), true);

  // Deleted in the first tab; the third, opened before, stores another file.
  await tabs[0].bringToFront();
  tabs[0].on("dialog", (dialog) => dialog.accept());
  // The first tab has seen both blocks (the other tab told it).
  // (The detailed records, sessions.jsonl, are listed beside it.)
  await tabs[0].waitForFunction((size) => document.querySelector('#results a[download="shared.txt"]')
    ?.closest("li").textContent.includes(`(${size} bytes)`), { timeout: 10000 }, shared.length);
  await tabs[0].evaluate(() => document.querySelector('#results a[download="shared.txt"]')
    .closest("li").querySelector("button").click());
  await tabs[0].waitForFunction(() => !document.querySelector('#results a[download="shared.txt"]'));
  await sessionTo(tabs[2], "5", "other.txt");
  const viewer = await openPage(context, server.url, "?seed=9");
  assert.deepEqual(Object.keys(await filesOnceListed(viewer)), ["other.txt"]);
  await context.close();
});

// Storage that fails, put in place before the page's own scripts run.
const failures = {
  refused: () => {
    const refuse = () => {
      throw new DOMException("refused", "SecurityError");
    };
    IDBFactory.prototype.open = refuse;
    Storage.prototype.setItem = refuse;
    Storage.prototype.getItem = refuse;
  },
  databaseFull: () => {
    IDBObjectStore.prototype.add = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
  },
  silent: () => {
    IDBFactory.prototype.open = () => ({});  // a request that never answers
  },
};

// Fills localStorage to the last few bytes, as a full disk would leave it.
async function fillLocalStorage(page) {
  await page.evaluate(() => {
    let size = 1 << 20;
    for (let i = 0; size >= 8; ++i) {
      try {
        localStorage.setItem(`filler${i}`, "x".repeat(size));
      } catch (e) {
        size >>= 1;
      }
    }
  });
}

// journal: the notice that the journal is not kept; disk: the notice that
// it is kept, but not yet on disk.
const storageCases = [
  { name: "IndexedDB and localStorage refused", fail: failures.refused, journal: /refused them/, store: /refused it/ },
  { name: "localStorage full", fill: true, journal: /is full/, store: null },
  { name: "IndexedDB full", fail: failures.databaseFull, journal: null, store: /storage is full/, later: true },
  { name: "IndexedDB not answering", fail: failures.silent, journal: null, disk: /did not answer in 2 seconds/,
    store: /did not answer in 2 seconds/, later: true },
];

for (const c of storageCases) {
  test(`${c.name}: the user is told, gets the block as a download, and nothing hangs`, async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.errors = [];
    page.on("pageerror", (error) => page.errors.push(String(error)));
    if (c.fail) await page.evaluateOnNewDocument(c.fail);
    await page.goto(`${server.url}?seed=3`);
    await toMenu(page);  // the program starts whatever the storage does
    if (c.fill) await fillLocalStorage(page);
    await oneSingleTest(page, "3");
    await page.waitForFunction(() => zerathTest.waiting);
    const journalNotices = (await noticesOf(page)).filter((n) => /not kept as they are made/.test(n.text));
    if (c.journal) {
      assert.equal(journalNotices.length, 1);
      assert.match(journalNotices[0].text, c.journal);
      assert.match(journalNotices[0].bytes.toString("latin1"), /^date      : .*\|    3\.0    \|.*\r\n\r\n$/s);
    } else {
      assert.deepEqual(journalNotices, []);
    }
    const diskNotices = (await noticesOf(page)).filter((n) => /not yet on disk/.test(n.text));
    assert.equal(diskNotices.length, c.disk ? 1 : 0);
    if (c.disk) assert.match(diskNotices[0].text, c.disk);
    await page.keyboard.press("Escape");
    await page.keyboard.press("0");
    await answerFileName(page, "kept.txt");
    const consoleText = () => page.evaluate(() => document.getElementById("console-text").textContent);
    if (!c.store) {
      await expectEnded(page, 0);
      assert.match(await consoleText(), /The results were appended to kept\.txt\.\n/);
      assert.deepEqual(Object.keys(await storedFiles(page)), ["kept.txt"]);
      await context.close();
      return;
    }
    await page.waitForFunction(() => /Cannot write the results to kept\.txt: .*\nFilename/
      .test(document.getElementById("console-text").textContent), { timeout: 10000 });
    assert.match(await consoleText(), c.store);
    const stored = (await noticesOf(page)).filter((n) => /could not be stored/.test(n.text));
    assert.equal(stored.length, 1);
    assert.match(stored[0].text, c.store);
    assert.equal(stored[0].name, "kept.txt");
    // No name at all: the block on the console, the same bytes as the link.
    await answerFileName(page, "");
    await expectEnded(page, 0);
    const shown = await consoleText();
    assert.doesNotMatch(shown, /appended/);
    const block = stored[0].bytes.toString("latin1");
    assert.match(block, /\|    3\.0    \|/);
    assert.ok(shown.endsWith(block.replaceAll("\r\n", "\n")), `${shown}\n---\n${block}`);
    if (c.later) {
      // The journal stayed: once this page is gone, a page whose storage
      // works stores the block.
      await page.close();
      const again = await openPage(context, server.url, "?seed=3");
      const files = await filesOnceListed(again);
      assert.deepEqual(Object.keys(files), ["kept.txt"]);
      assert.equal(files["kept.txt"].toString("latin1"), block);
      assert.match((await noticesOf(again))[0].text, /^The one estimate of the session interrupted at .* was saved to kept\.txt\./);
    }
    await context.close();
  });
}

test("__proto__ is a file name like any other; names past the desktop's limits are refused", async () => {
  const context = await browser.createBrowserContext();
  const page = await openPage(context, server.url, "?seed=5");
  await estimateSeven(page);
  await page.keyboard.press("Escape");
  await page.keyboard.press("0");
  // 128 characters but 256 bytes; a NUL; a folder; then the prototype's key.
  const refused = [["é".repeat(128), "File name too long"], ["a\u0000b", "a file name cannot hold a NUL character"],
    ["..", "Is a directory"]];
  for (const [name, why] of refused) {
    // Set, not typed: no key types a NUL, but a paste can bring one.
    await page.waitForSelector("#console-input:not([hidden])", { timeout: 30000 });
    await page.$eval("#console-input", (input, value) => {
      input.value = value;
    }, name);
    await page.focus("#console-input");
    await page.keyboard.press("Enter");
    await page.waitForFunction((text) => document.getElementById("console-text").textContent.includes(text),
      { timeout: 10000 }, `Cannot write the results to ${name}: ${why}\n`);
  }
  await answerFileName(page, "__proto__");
  await expectEnded(page, 0);
  const again = await openPage(context, server.url, "?seed=5");
  const files = await filesOnceListed(again);
  assert.deepEqual(Object.keys(files), ["__proto__"]);
  assert.equal(fromLineTwo(files.__proto__), fromLineTwo(expected));
  await context.close();
});
