// The page without a keyboard, and with one beside a form: a phone's and a
// tablet's screen driven by touch events alone (taps on the sky and on the
// keypad; the file name through the console's input, as a system keyboard
// types it), the sky's size on them, and keys that belong to the Options form.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { atKeyWait, launchBrowser, serveSite, storedFiles } from "./support.mjs";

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

// The sky's size: device pixels per program pixel, and whether the next
// whole factor would have fitted too.
async function skySize(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const stage = document.getElementById("stage").getBoundingClientRect();
    const sky = canvas.getBoundingClientRect();
    const keypad = document.getElementById("keypad");
    const ratio = window.devicePixelRatio;
    // CSS sizes are kept to 1/64 pixel.
    const scale = Math.round(((sky.width * ratio) / 640) * 100) / 100;
    const keypadBeside = document.getElementById("stage").dataset.keypad === "beside";
    const room = {
      width: window.innerWidth - (keypadBeside ? keypad.getBoundingClientRect().width : 0),
      height: window.innerHeight - stage.top - (keypadBeside || keypad.hidden ? 0 : keypad.getBoundingClientRect().height),
    };
    const next = Math.floor(scale) + 1;
    return {
      scale, ratio, backing: canvas.width, shown: sky.width * ratio, rendering: getComputedStyle(canvas).imageRendering,
      fits: sky.right <= window.innerWidth + 0.5 && sky.bottom <= window.innerHeight + 0.5,
      nextFits: (640 * next) / ratio <= room.width && (480 * next) / ratio <= room.height,
      keypad: document.getElementById("stage").dataset.keypad,
    };
  });
}

for (const [device, viewport] of [["phone in landscape", kPhone], ["tablet", kTablet]]) {
  test(`a session by touch alone on a ${device}`, async (t) => {
    if (touchOnly(t)) return;
    const { context, page } = await pageWith(viewport, "?seed=9");
    await atKeyWait(page, 1);
    await tapSky(page);  // the welcome screen's any key
    await nextWait(page, 2, "any");  // the instructions, after the calibration
    const size = await skySize(page);
    assert.ok(Number.isInteger(size.scale) && size.scale >= 1, JSON.stringify(size));
    assert.ok(size.fits && !size.nextFits, `the largest whole size that fits: ${JSON.stringify(size)}`);
    assert.equal(size.keypad, "beside");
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
    if (size.ratio === ratio && size.fits && !size.nextFits && (size.scale >= 1) === (size.backing === 640)) break;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.ok(size.fits && !size.nextFits, `${what}: ${JSON.stringify(size)}`);
  if (size.scale >= 1) {
    assert.equal(size.backing, 640, what);
    assert.ok(Number.isInteger(size.scale), what);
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
  // 500 CSS pixels high: below the header less than 480, in full screen more.
  const { context, page } = await pageWith({ width: 1024, height: 500, deviceScaleFactor: 1 }, "?seed=9");
  await atKeyWait(page, 1);
  const before = await expectLargestSky(page, "below the header", 1);
  assert.ok(before.scale < 1, JSON.stringify(before));
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  const full = await expectLargestSky(page, "full screen", 1);
  assert.equal(full.scale, 1);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "the sky has the keys again");
  await page.keyboard.press("F11");
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.ok((await expectLargestSky(page, "after full screen", 1)).scale < 1);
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
