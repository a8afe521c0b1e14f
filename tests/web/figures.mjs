// The page's figures in one run in headless chromium:
//   - the time from loading the page to the welcome screen, and the calibration;
//   - the same load on a slow link (1.6 Mbit/s, 300 ms round trips, by the
//     browser's network emulation): a first visit, and a second one that the
//     service worker serves from its cache; again behind nginx with the
//     repository's configuration, with the first paint;
//   - real seconds per simulated second of 30 s of a training run, after its
//     first second, at 0.1 and at 100 meteors per second (ticks end at
//     deadlines on performance.now());
//   - the cost of one engine tick at the heaviest load (100 per second) in
//     WebAssembly, as a fraction of its 10 ms, and of painting the canvas;
//   - the main thread's busy time (the browser's TaskDuration: script,
//     painting, everything) per simulated second of a 30 s run at 100 per
//     second, as it is and with the processor throttled 4x (as on a phone),
//     with the real seconds per simulated second of that run;
//   - the size of the site, as files and as sent gzipped.
//
//   node tests/web/figures.mjs        (scripts/web_figures.sh builds first; about 80 s)
import fs from "node:fs";
import path from "node:path";
import { startNginx } from "./nginx.mjs";
import { atKeyWait, launchBrowser, openPage, serveSite, site, typeText } from "./support.mjs";

const kSeconds = 30;
const kFromTick = 101;  // where the real time of a run is measured from
const kTickMs = 10;

async function hookValue(page, name) {
  return page.evaluate((n) => JSON.parse(JSON.stringify(zerathTest[n])), name);
}

// Waits until the program is held after the tick set in holdAt, its picture
// painted, asking four times a second: puppeteer's own way asks at every
// animation frame, which would give the page a frame's work at every frame
// of the display through the run measured.
async function atHold(page, timeout = 60000) {
  await page.waitForFunction(() => zerathTest.held && zerathTest.painted, { timeout, polling: 250 });
}

// A training run at the rate, held once it has run the simulated seconds
// past its first second: real milliseconds from the end of tick 101 to the
// end of the last tick.  Not from tick 1: the browser's work on the run's
// first picture may wake the first tick late, which the schedule makes up
// at once; and both ends are ticks that follow a sleep (ticks 10 ms apart
// share a wake-up, the second going on at once).
async function realPerSimulated(page, run, rate) {
  await typeText(page, rate);
  await page.keyboard.press("Enter");
  await page.evaluate((r, f, t) => {
    zerathTest.markAt = { run: r, tick: f };
    zerathTest.holdAt = { run: r, tick: t };
  }, run, kFromTick, kFromTick + kSeconds * 100);
  await page.keyboard.press("Space");
  await atHold(page, (kSeconds + 30) * 1000);
  const start = await hookValue(page, "marked");
  const last = await hookValue(page, "lastTick");
  await page.keyboard.press("Space");
  await page.evaluate(() => zerathTest.release());
  return (last.at - start.at) / 1000 / kSeconds;
}

// The program's own time per tick between ticks 1000 and 3000 of a run at
// 100 per second, when the sky is full.
async function tickCost(page, run) {
  await typeText(page, "100");
  await page.keyboard.press("Enter");
  await page.evaluate((r) => {
    zerathTest.holdAt = { run: r, tick: 1000 };
  }, run);
  await page.keyboard.press("Space");
  await atHold(page);
  await page.evaluate((r) => {
    zerathTest.resetWork();
    zerathTest.holdAt = { run: r, tick: 3000 };
    zerathTest.release();
  }, run);
  await atHold(page);
  const work = await hookValue(page, "work");
  const paints = await hookValue(page, "paints");
  await page.keyboard.press("Space");
  await page.evaluate(() => zerathTest.release());
  return { work, paints };
}

// A run at 100 per second measured by the browser: the main thread's busy
// seconds per simulated second, and real seconds per simulated second.
async function mainThreadPerSecond(page, cdp, run) {
  const busy = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    const value = (name) => metrics.find((m) => m.name === name).value;
    return { task: value("TaskDuration"), script: value("ScriptDuration") };
  };
  const before = await busy();
  const ratio = await realPerSimulated(page, run, "100");
  const after = await busy();
  const busySeconds = after.task - before.task;
  const simulated = (kFromTick + kSeconds * 100) / 100;  // the whole run
  return {
    share: busySeconds / (simulated * ratio), perSimulated: busySeconds / simulated, ratio,
    scriptPerSimulated: (after.script - before.script) / simulated,
  };
}

// Welcome-screen times on the slow link, in a profile of their own.
async function slowLinkLoads(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency: 300, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8,
    });
    await page.goto(url);
    await atKeyWait(page, 1, 120000);
    const first = await hookValue(page, "welcomeAt");
    const paint = await page.evaluate(() => performance.getEntriesByName("first-contentful-paint")[0].startTime);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 120000 });
    await page.reload();
    await atKeyWait(page, 1, 120000);
    return { first, paint, again: await hookValue(page, "welcomeAt") };
  } finally {
    await context.close();
  }
}

// The site's own files, and what goes over the wire compressed (the .gz
// copy where there is one).
function siteBytes(dir) {
  const names = fs.readdirSync(dir).filter((name) => !/\.(gz|br)$/.test(name));
  const size = (name) => fs.statSync(path.join(dir, name)).size;
  const gzipped = (name) => (fs.existsSync(path.join(dir, `${name}.gz`)) ? size(`${name}.gz`) : size(name));
  return { files: names.length, bytes: names.reduce((sum, n) => sum + size(n), 0),
    gzipped: names.reduce((sum, n) => sum + gzipped(n), 0) };
}

const server = await serveSite();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, server.url, "?seed=1");
  await atKeyWait(page, 1);
  const welcome = await hookValue(page, "welcomeAt");
  console.log(`page load to the welcome screen: ${welcome.toFixed(0)} ms`);
  const slow = await slowLinkLoads(browser, `${server.url}?seed=1`);
  console.log(`on a 1.6 Mbit/s link with 300 ms round trips: ${slow.first.toFixed(0)} ms at the first visit, ` +
    `${slow.again.toFixed(0)} ms from the service worker's cache`);
  const nginx = await startNginx(site);
  try {
    const behind = await slowLinkLoads(browser, `${nginx.url}?seed=1`);
    console.log(`the same behind nginx (web/nginx/zerath-site.conf, gzip): first paint ${behind.paint.toFixed(0)} ms, ` +
      `welcome screen ${behind.first.toFixed(0)} ms at the first visit, ${behind.again.toFixed(0)} ms from the cache`);
  } finally {
    nginx.stop();
  }
  await page.keyboard.press("Space");
  await atKeyWait(page, 2);
  const calibrationStart = await hookValue(page, "runStart");
  const calibrationEnd = await hookValue(page, "lastTick");
  console.log(`calibration: ${((calibrationEnd.at - calibrationStart.at) / 1000).toFixed(2)} s real for 40 simulated s`);
  await page.keyboard.press("Space");
  await atKeyWait(page, 3);
  await page.keyboard.press("1");
  for (const [run, rate] of [[1, "0.1"], [2, "100"]]) {
    const ratio = await realPerSimulated(page, run, rate);
    console.log(`real s per simulated s at ${rate.padStart(5)} meteors/s: ${ratio.toFixed(5)}  (${((ratio - 1) * 100).toFixed(3)} %)`);
  }
  const { work, paints } = await tickCost(page, 3);
  // The page paints as the program goes to sleep, outside its work.
  const mean = work.totalMs / work.ticks;
  console.log(`one engine tick at 100 meteors/s in WebAssembly: ${(mean * 1000).toFixed(0)} us mean ` +
    `over ${work.ticks} ticks in ${work.wakes} wake-ups (${(work.maxMs * 1000).toFixed(0)} us at most in one): ` +
    `${(mean / kTickMs).toFixed(3)} of its ${kTickMs} ms`);
  console.log(`painting the canvas: ${(paints.totalMs / paints.frames * 1000).toFixed(0)} us per frame, ` +
    `${paints.frames} frames in ${work.ticks} ticks`);
  const cdp = await page.createCDPSession();
  await cdp.send("Performance.enable");
  let run = 4;
  for (const rate of [1, 4]) {
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    const m = await mainThreadPerSecond(page, cdp, run++);
    console.log(`main thread at 100 meteors/s${rate > 1 ? `, processor throttled ${rate}x` : ""}: ` +
      `${(m.perSimulated * 1000).toFixed(1)} ms busy per simulated s = ${(m.share * 100).toFixed(2)} % of it ` +
      `(scripts ${(m.scriptPerSimulated * 1000).toFixed(1)} ms); ` +
      `real s per simulated s ${m.ratio.toFixed(5)} (${((m.ratio - 1) * 100).toFixed(3)} %)`);
  }
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  const sizes = siteBytes(site);
  console.log(`site: ${sizes.bytes} bytes (${(sizes.bytes / 1024).toFixed(0)} KiB) in ${sizes.files} files, ` +
    `${sizes.gzipped} bytes (${(sizes.gzipped / 1024).toFixed(0)} KiB) sent gzipped`);
  await page.keyboard.press("0");
} finally {
  await browser.close();
  server.close();
}
