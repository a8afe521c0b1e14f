// The page as an installable web application: its manifest and icons, the
// service worker that keeps the site, a whole test with the network off,
// and a new version of the site taking the old one's place.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { readRgbPng } from "./png.mjs";
import {
  atKeyWait, fromLineTwo, launchBrowser, openPage, out, root, runHeadless, serveSite, site, storedFiles, typeText,
} from "./support.mjs";

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
});

// Until the service worker has the site in its cache and serves the page.
async function keptOffline(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
}

// The network off: puppeteer's offline mode where the browser has it
// (Chromium), else the server gone, every connection with it.
async function goOffline(page, server) {
  try {
    await page.setOfflineMode(true);
  } catch (e) {
    server.close();
  }
}

async function cachedNames(page) {
  return page.evaluate(async () => {
    const names = [];
    for (const key of await caches.keys()) {
      const cache = await caches.open(key);
      names.push([key, (await cache.keys()).map((r) => new URL(r.url).pathname).sort()]);
    }
    return names;
  });
}

test("the manifest names the page, its icons and its black theme; the icons are the program's", async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(site, "manifest.webmanifest"), "utf8"));
  assert.equal(manifest.short_name, "zerath");
  assert.equal(manifest.theme_color, "#000000");
  assert.equal(manifest.background_color, "#000000");
  assert.equal(manifest.start_url, "./");
  const html = fs.readFileSync(path.join(site, "index.html"), "utf8");
  assert.match(html, /<link rel="manifest" href="manifest.webmanifest">/);
  for (const icon of manifest.icons) {
    const png = readRgbPng(fs.readFileSync(path.join(site, icon.src)));
    assert.equal(`${png.width}x${png.height}`, icon.sizes, icon.src);
  }
  // The desktop's icon of the same size, from the same drawing (colours;
  // the reader leaves out the alpha of the rounded corners).
  const desktop = path.join(path.dirname(process.env.ZERATH_HEADLESS || path.join(root, "build/x")), "icons/zerath-256.png");
  if (fs.existsSync(desktop))
    assert.ok(readRgbPng(fs.readFileSync(desktop)).rgb.equals(readRgbPng(fs.readFileSync(path.join(site, "zerath-256.png"))).rgb));
});

test("after one visit the page loads and runs a whole single test with the network off", async () => {
  const dir = fs.mkdtempSync(path.join(out, "offline-"));
  runHeadless(dir, ["--seed", "4", "--keys", 'Space +1 Space +1 2 Space +1 Space "6" Enter Esc 0'], "offline.txt\n");
  const server = await serveSite();
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, server.url, "?seed=4");
    await keptOffline(page);
    const [[, files]] = await cachedNames(page);
    // Every file of the site, not the server's precompressed copies.
    for (const name of fs.readdirSync(site).filter((n) => n !== "sw.js"))
      assert.equal(files.includes(`/${name}`), !/\.(gz|br)$/.test(name), `${name} is kept or not`);

    await goOffline(page, server);
    const asked = server.requests.length;
    await page.reload();
    await atKeyWait(page, 1);
    await page.keyboard.press(" ");
    await atKeyWait(page, 2);
    await page.keyboard.press(" ");
    await atKeyWait(page, 3);
    await page.keyboard.press("2");
    await page.keyboard.press(" ");
    await new Promise((resolve) => setTimeout(resolve, 500));
    await page.keyboard.press(" ");
    await typeText(page, "6");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Escape");
    await page.keyboard.press("0");
    await page.waitForSelector("#console-input:not([hidden])", { timeout: 30000 });
    await page.type("#console-input", "offline.txt");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.body.dataset.exitStatus === "0", { timeout: 30000 });
    const stored = await storedFiles(page);
    assert.deepEqual(Object.keys(stored), ["offline.txt"]);
    // The same rate for the same seed, whenever the run was stopped.
    assert.equal(fromLineTwo(stored["offline.txt"]), fromLineTwo(fs.readFileSync(path.join(dir, "offline.txt"))));
    assert.equal(server.requests.length, asked, `nothing reached the server: ${server.requests.slice(asked)}`);
    assert.deepEqual(page.errors, []);
  } finally {
    await context.close();
    server.close();
  }
});

test("a new version of the site replaces the kept one", async () => {
  const copy = fs.mkdtempSync(path.join(out, "site-"));
  fs.cpSync(site, copy, { recursive: true });
  const server = await serveSite(copy);
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, server.url, "");
    await keptOffline(page);
    const [[first]] = await cachedNames(page);
    // Published anew: one file changed, the worker stamped again as the build does.
    fs.appendFileSync(path.join(copy, "page.js"), "\n// the next version\n");
    execFileSync(process.execPath, [path.join(root, "web/glue/stamp_offline.mjs"), path.join(root, "web/site/sw.js"), copy]);
    await page.reload();
    await page.waitForFunction(async (old) => {
      const keys = await caches.keys();
      return keys.length === 1 && keys[0] !== old;
    }, { timeout: 15000, polling: 200 }, first);
    await goOffline(page, server);
    await page.reload();
    const script = await page.evaluate(async () => (await fetch("page.js")).text());
    assert.match(script, /the next version/);
    await atKeyWait(page, 1);
  } finally {
    await context.close();
    server.close();
  }
});
