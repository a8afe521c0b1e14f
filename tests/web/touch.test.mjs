// The page without a keyboard, and with one beside a form: a phone's and a
// tablet's screen driven by touch events alone (taps on the sky and on the
// keypad; the file name through the console's input, as a system keyboard
// types it), the sky's size on them, and keys that belong to the Options form.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { atKeyWait, launchBrowser, openPage, serveSite, storedFiles } from "./support.mjs";

let server;
let browser;
let touchEmulated;

before(async () => {
  server = await serveSite();
  browser = await launchBrowser();
  // Puppeteer emulates touch screens in Chromium only (Firefox refuses to
  // synthesize touches): there the keyboard and form case runs alone.
  touchEmulated = !(await browser.version()).toLowerCase().includes("firefox");
});

function touchOnly(t) {
  if (touchEmulated) return false;
  t.skip("touch events are emulated in Chromium only");
  return true;
}

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

const kPhone = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
const kPortraitPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };
const kTablet = { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true };

async function pageWith(viewport, query) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (viewport) await page.setViewport(viewport);
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(String(error)));
  await page.goto(server.url + query);
  return { context, page };
}

async function tapSky(page) {
  const box = await (await page.$("#screen")).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Taps the keypad's keys one by one ("Enter", "Backspace", "Escape" by name).
async function tapKeys(page, ...keys) {
  for (const key of keys) {
    const button = await page.waitForSelector(`#keypad:not([hidden]) button[data-key="${key}"]`, { timeout: 10000 });
    await button.tap();
  }
}

// The next key read, waiting for these keys, with the keypad showing them.
async function nextWait(page, n, wanted) {
  await atKeyWait(page, n);
  assert.equal(await page.evaluate(() => zerathTest.wanted), wanted, `key read ${n}`);
  await page.waitForFunction((w) => document.getElementById("keypad").dataset.wanted === w, {}, wanted);
}

async function afterTicks(page, run, ticks) {
  await page.waitForFunction((r, t) => zerathTest.lastTick && zerathTest.lastTick.run === r &&
    zerathTest.lastTick.tick > t, { timeout: 30000 }, run, ticks);
}

// The sky's size: device pixels per program pixel, the room it may take
// (below the header, or the whole height of a short screen; beside or
// above the keypad), and whether it takes the largest size the rule gives:
// a whole factor of two or more where the next would not fit, or the room
// filled across or down.
async function skySize(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const stage = document.getElementById("stage").getBoundingClientRect();
    const sky = canvas.getBoundingClientRect();
    const keypad = document.getElementById("keypad");
    const pad = keypad.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    const scale = (sky.width * ratio) / 640;
    const where = document.getElementById("stage").dataset.keypad;
    const viewport = { width: document.documentElement.clientWidth, height: window.innerHeight };
    const full = document.fullscreenElement !== null;
    const height = full || viewport.height < 540 ? viewport.height : viewport.height - (stage.top + window.scrollY);
    const room = {
      width: viewport.width - (where === "beside" ? pad.width : 0),
      height: height - (where === "below" ? pad.height : 0),
    };
    const next = Math.floor(scale + 1e-6) + 1;
    const whole = Math.abs(scale - Math.round(scale)) < 0.01 && Math.round(scale) >= 2;
    const filled = Math.abs(sky.width - room.width) < 1 || Math.abs(sky.height - room.height) < 1;
    return {
      scale, ratio, backing: canvas.width, shown: sky.width * ratio, rendering: getComputedStyle(canvas).imageRendering,
      sky: { width: sky.width, height: sky.height }, viewport, room,
      fits: sky.left >= -0.5 && sky.top >= -0.5 && sky.right <= viewport.width + 0.5 && sky.bottom <= viewport.height + 0.5 &&
        (keypad.hidden || (pad.right <= viewport.width + 0.5 && pad.bottom <= viewport.height + 0.5)),
      largest: (whole && ((640 * next) / ratio > room.width + 0.5 || (480 * next) / ratio > room.height + 0.5)) || filled,
      keypad: where,
    };
  });
}

for (const [device, viewport] of [["phone in landscape", kPhone], ["phone in portrait", kPortraitPhone], ["tablet", kTablet]]) {
  test(`a session by touch alone on a ${device}`, async (t) => {
    if (touchOnly(t)) return;
    const { context, page } = await pageWith(viewport, "?seed=9");
    await atKeyWait(page, 1);
    await tapSky(page);  // the welcome screen's any key
    await nextWait(page, 2, "any");  // the instructions, after the calibration
    const size = await expectLargestSky(page, device, viewport.deviceScaleFactor);
    assert.ok(size.scale >= 1, JSON.stringify(size));
    assert.equal(size.keypad, viewport.isLandscape ? "beside" : "below");
    await tapSky(page);
    await nextWait(page, 3, "menu");
    assert.deepEqual(await page.$$eval("#keypad button", (b) => b.map((x) => x.dataset.key)),
      ["1", "2", "3", "0", "Escape"]);

    // Training at 20 per second, stopped by a tap, then 0 for the menu.
    await tapKeys(page, "1");
    await nextWait(page, 4, "number");
    await tapKeys(page, "2", "5", "Backspace", "0", "Enter");
    await nextWait(page, 9, "any");
    await tapSky(page);
    await afterTicks(page, 1, 100);
    await tapSky(page);
    await nextWait(page, 11, "number");
    await tapKeys(page, "0", "Enter");

    // A single test, answered on the keypad; Escape leaves for the menu.
    await nextWait(page, 13, "menu");
    await tapKeys(page, "2");
    await nextWait(page, 14, "any");
    await tapSky(page);
    await afterTicks(page, 2, 100);
    await tapSky(page);
    await nextWait(page, 16, "number");
    await tapKeys(page, "4", ".", "5", "Enter");
    await nextWait(page, 20, "any");
    await tapKeys(page, "Escape");
    await nextWait(page, 21, "menu");
    await tapKeys(page, "0");

    await page.waitForSelector("#console-input:not([hidden])", { timeout: 30000 });
    assert.equal(await page.$eval("#keypad", (k) => k.hidden), true, "no keypad for the console");
    await page.type("#console-input", "touch.txt");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.body.dataset.exitStatus === "0", { timeout: 30000 });
    const files = await storedFiles(page);
    assert.deepEqual(Object.keys(files), ["touch.txt"]);
    assert.match(files["touch.txt"].toString("latin1"), /\r\n +[0-9.]+   \|    4\.5    \| +-?[0-9.]+%\r\n-/);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
}

test("a tap answers the console's press-any-key", async (t) => {
  if (touchOnly(t)) return;
  const { context, page } = await pageWith(kPhone, "?args=-s%209");
  await page.waitForFunction(() => document.getElementById("console-text").textContent.includes("usage"),
    { timeout: 30000 }).catch(() => {});
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), undefined, "the usage text waits");
  const box = await (await page.$("#console")).boundingBox();
  await page.touchscreen.tap(box.x + 20, box.y + 10);
  await page.waitForFunction(() => document.body.dataset.exitStatus === "2", { timeout: 10000 });
  await context.close();
});

// Waits for the sky to take the largest size that fits, by the page's own
// events (resize, orientation, device pixels), and checks how it is shown.
async function expectLargestSky(page, what, ratio) {
  let size;
  for (const until = Date.now() + 5000; Date.now() < until;) {
    size = await skySize(page);
    if (size.ratio === ratio && size.fits && size.largest && (size.scale >= 1) === (size.backing === 640)) break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.ok(size.fits && size.largest, `${what}: ${JSON.stringify(size)}`);
  if (size.scale >= 1) {
    assert.equal(size.backing, 640, what);
    assert.match(size.rendering, /^(pixelated|crisp-edges)$/, `${what}: nearest neighbour`);
  } else {
    // Averaged down: every program pixel counts, none is dropped.
    assert.ok(size.backing < 640 && Math.abs(size.backing - size.shown) < 1, `${what}: ${JSON.stringify(size)}`);
    assert.equal(size.rendering, "auto", what);
  }
  return size;
}

// Into a training run by taps: a headless browser lays a still page out
// again only when it paints, and a run paints all the time.
async function inTrainingRun(viewport) {
  const { context, page } = await pageWith(viewport, "?seed=9");
  await atKeyWait(page, 1);
  await tapSky(page);
  await atKeyWait(page, 2);
  await tapSky(page);
  await nextWait(page, 3, "menu");
  await tapKeys(page, "1");
  await nextWait(page, 4, "number");
  await tapKeys(page, "5", "Enter");
  await nextWait(page, 6, "any");
  await tapSky(page);
  await afterTicks(page, 1, 10);
  return { context, page };
}

test("the sky rescales when a phone turns", async (t) => {
  if (touchOnly(t)) return;
  const { context, page } = await inTrainingRun(kPhone);
  for (const [what, viewport] of [["portrait", { ...kPhone, width: 390, height: 844, isLandscape: false }],
    ["landscape again", kPhone]]) {
    await page.setViewport(viewport);
    await expectLargestSky(page, what, viewport.deviceScaleFactor);
  }
  await context.close();
});

// Phones, tablets and laptops, upright and sideways, at 1, 2 and 3 device
// pixels per CSS pixel.  goal: the share of the screen's width (upright
// phones) or height (phones sideways) the sky takes at least.
const kScreens = [
  ["iPhone 13 upright", 390, 844, 3, "width"], ["iPhone 13 sideways", 844, 390, 3, "height"],
  ["Pixel 7 upright", 412, 915, 2.625, "width"], ["Pixel 7 sideways", 915, 412, 2.625, "height"],
  ["small phone upright", 360, 640, 2, "width"], ["small phone sideways", 640, 360, 2, "height"],
  ["phone of one pixel per CSS pixel", 360, 640, 1, "width"],
  ["tablet upright", 768, 1024, 2, null], ["tablet sideways", 1024, 768, 2, null], ["old tablet", 1024, 768, 1, null],
  ["laptop", 1366, 768, 1, null], ["large screen", 1920, 1080, 1, null], ["laptop of 2 pixels", 1440, 900, 2, null],
  ["laptop of 3 pixels", 1280, 800, 3, null],
];

test("the sky takes the largest size that fits on phones, tablets and laptops, and most of a phone", async (t) => {
  if (touchOnly(t)) return;
  const { context, page } = await inTrainingRun(kPhone);
  for (const [what, width, height, deviceScaleFactor, goal] of kScreens) {
    await page.setViewport({ width, height, deviceScaleFactor, isMobile: true, hasTouch: true, isLandscape: width > height });
    const size = await expectLargestSky(page, what, deviceScaleFactor);
    if (goal === "width") assert.ok(size.sky.width >= 0.95 * width, `${what}: ${JSON.stringify(size)}`);
    if (goal === "height") assert.ok(size.sky.height >= 0.95 * height, `${what}: ${JSON.stringify(size)}`);
    assert.equal(size.keypad, width > height ? "beside" : "below", what);
  }
  await context.close();
});

// The keys' boxes on the page, by their data-key.
async function keyBoxes(page) {
  return page.$$eval("#keypad button", (buttons) => buttons.map((b) => {
    const r = b.getBoundingClientRect();
    return { key: b.dataset.key, x: r.x, y: r.y, width: r.width, height: r.height };
  }));
}

test("an iPhone 13 upright: the sky 370 CSS pixels wide or more, the phone's pad below it with keys of 48 pixels", async (t) => {
  if (touchOnly(t)) return;
  const { context, page } = await pageWith(kPortraitPhone, "?seed=9");
  await atKeyWait(page, 1);
  await tapSky(page);
  await nextWait(page, 2, "any");
  await tapSky(page);
  await nextWait(page, 3, "menu");
  await tapKeys(page, "1");
  await nextWait(page, 4, "number");
  const size = await expectLargestSky(page, "iPhone 13", 3);
  assert.ok(size.sky.width >= 370, JSON.stringify(size));
  const keys = await keyBoxes(page);
  const sky = await (await page.$("#screen")).boundingBox();
  const rows = {};
  for (const key of keys) {
    assert.ok(key.width >= 48 && key.height >= 48, JSON.stringify(key));
    assert.ok(key.y >= sky.y + sky.height, `${key.key} below the sky`);
    assert.ok(key.y + key.height <= 844, `${key.key} on the screen`);
    (rows[Math.round(key.y)] ||= []).push(key);
  }
  // Row by row, left to right: the phone's pad, Enter wide below it.
  const order = Object.keys(rows).map(Number).sort((a, b) => a - b)
    .map((y) => rows[y].sort((a, b) => a.x - b.x).map((k) => k.key).join(" "));
  assert.deepEqual(order, ["1 2 3", "4 5 6", "7 8 9", ". 0 Backspace", "Enter", "Escape"]);
  const header = await page.$eval("header", (h) => h.getBoundingClientRect().height);
  assert.ok(header < 40, `the header is one line: ${header} px`);
  const enter = keys.find((k) => k.key === "Enter");
  assert.ok(enter.width > 2.5 * keys.find((k) => k.key === "0").width, "Enter is wide");
  // Sideways, the pad goes beside the sky.
  await page.setViewport({ ...kPortraitPhone, width: 844, height: 390, isLandscape: true });
  await page.waitForFunction(() => document.getElementById("stage").dataset.keypad === "beside");
  const turned = await (await page.$("#screen")).boundingBox();
  for (const key of await keyBoxes(page)) {
    assert.ok(key.width >= 48 && key.height >= 48, JSON.stringify(key));
    assert.ok(key.x >= turned.x + turned.width - 0.5 && key.y + key.height <= 390.5, `${key.key} beside the sky`);
  }
  await context.close();
});

test("on a slow link the sky's and the keypad's place is kept from the first paint: nothing shifts", async (t) => {
  if (touchOnly(t)) return;
  for (const viewport of [kPortraitPhone, kPhone]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(viewport);
    await page.emulateNetworkConditions({ download: 200000, upload: 100000, latency: 150 });
    await page.evaluateOnNewDocument(() => {
      window.layoutShift = 0;
      new PerformanceObserver((list) => {
        // As the layout shift score counts them: not just after an input.
        for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.layoutShift += entry.value;
      }).observe({ type: "layout-shift", buffered: true });
    });
    await page.goto(server.url + "?seed=9");
    await atKeyWait(page, 1);
    await tapSky(page);
    await nextWait(page, 2, "any");
    const shift = await page.evaluate(() => window.layoutShift);
    assert.ok(shift < 0.1, `${viewport.width} x ${viewport.height}: layout shift ${shift}`);
    await context.close();
  }
});

test("the sky rescales with the device pixel ratio, below one pixel averaged down", async (t) => {
  if (touchOnly(t)) return;
  // The ratio changes alone (a zoom, another screen) on a laptop with a touch screen.
  const laptop = { ...kPhone, isMobile: false };
  const { context, page } = await inTrainingRun(laptop);
  for (const ratio of [1, 2, 1, 3]) {
    await page.setViewport({ ...laptop, deviceScaleFactor: ratio });
    const size = await expectLargestSky(page, `ratio ${ratio}`, ratio);
    if (ratio === 1) assert.ok(size.scale < 1, "844 x 390 CSS pixels hold less than 640 x 480");
  }
  // A real keyboard on the sky hides the keypad, and the sky takes its room.
  await page.setViewport({ ...kTablet, isMobile: false });
  const before = await expectLargestSky(page, "tablet size", 2);
  assert.equal(before.keypad, "beside");
  await page.keyboard.press("F1");
  await page.waitForFunction(() => document.getElementById("keypad").hidden);
  const after = await expectLargestSky(page, "tablet size, no keypad", 2);
  assert.equal(after.keypad, "none");
  assert.ok(after.scale > before.scale, `${before.scale} -> ${after.scale}`);
  await context.close();
});

test("the sky takes the whole screen in full screen and the room below the header after it", async () => {
  const { context, page } = await pageWith({ width: 1024, height: 600, deviceScaleFactor: 1 }, "?seed=9");
  await atKeyWait(page, 1);
  const before = await expectLargestSky(page, "below the header", 1);
  assert.ok(before.sky.height < 600, JSON.stringify(before));
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  const full = await expectLargestSky(page, "full screen", 1);
  assert.equal(full.sky.height, full.viewport.height, "the whole height of the screen");
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the sky has the keys again");
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal((await expectLargestSky(page, "after full screen", 1)).sky.height, before.sky.height);
  await context.close();
});

test("in full screen on a 1366 x 768 laptop the sky takes the whole height, and the header is gone", async () => {
  const { context, page } = await pageWith({ width: 1366, height: 768, deviceScaleFactor: 1 }, "?seed=9");
  await atKeyWait(page, 1);
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  const full = await expectLargestSky(page, "full screen", 1);
  assert.ok(full.sky.height >= 0.95 * 768, JSON.stringify(full));
  assert.equal(await page.$eval("header", (h) => h.getBoundingClientRect().height > 0 &&
    h.getBoundingClientRect().bottom > 0 && document.fullscreenElement.contains(h)), false, "no header in full screen");
  await context.close();
});

test("keys typed into the Options form stay in the form; a click on the sky gives them back", async () => {
  const { context, page } = await pageWith(null, "?seed=9");
  await atKeyWait(page, 1);
  await page.click("#settings summary");
  await page.click('input[name="s"]');
  await page.keyboard.type("2 ");
  await page.keyboard.press("Backspace");
  await page.click('input[name="r"]');
  await page.keyboard.type("2.5");
  assert.equal(await page.$eval('input[name="s"]', (i) => i.value), "2");
  assert.equal(await page.$eval('input[name="r"]', (i) => i.value), "2.5");
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.evaluate(() => zerathTest.keyWaits), 1, "the welcome screen still waits");
  await page.click("#screen");
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(await page.evaluate(() => zerathTest.keyWaits), 1, "a click is no key");
  await page.keyboard.press(" ");
  await atKeyWait(page, 2);
  // With a mouse and a keyboard there is no keypad.
  assert.equal(await page.$eval("#keypad", (k) => k.hidden), true);
  // The form starts the program with what was typed.
  await page.focus('input[name="r"]');
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => location.search !== "?seed=9");
  assert.match(await page.evaluate(() => decodeURIComponent(location.search)), /args=-s\+?2\+?-r\+?2\.5|args=-s 2 -r 2\.5/);
  await context.close();
});
