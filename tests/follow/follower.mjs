// Followers for the follow tests: a page of its own (its own cookies) in a
// browser started by tests/web/launch.mjs, joined to the room under a name,
// and what the tests read from it.
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Watches, from the page's first script on, whether the join form or the
// line over the sky was ever shown.
function watchLines() {
  window.joinFormShown = false;
  window.behindSeen = false;
  const watch = () => {
    const form = document.getElementById("follow-join");
    const behind = document.getElementById("behind");
    const note = () => {
      if (!form.hidden) window.joinFormShown = true;
      if (!behind.hidden) window.behindSeen = true;
    };
    new MutationObserver(note).observe(document.body, { attributes: true, subtree: true, attributeFilter: ["hidden"] });
    note();
  };
  document.addEventListener("DOMContentLoaded", watch);
}

// A follower at the room's address; joins under `name` unless the room
// knows the device already (beforeJoin(page): what the test looks at on the
// join form first).  The viewport holds the sky at one pixel each.
export async function followerOf(browser, url, name, { beforeJoin = null } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 1000 });
  page.problems = [];
  page.on("pageerror", (error) => page.problems.push(String(error)));
  await page.evaluateOnNewDocument(watchLines);
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById("follow-join").hidden ||
    !document.getElementById("follow-answering").hidden, { timeout: 30000 });
  if (await page.$eval("#follow-join", (form) => !form.hidden)) {
    if (beforeJoin) await beforeJoin(page);
    await page.type("#follow-name", name);
    await page.click("#follow-join-button");
  }
  await page.waitForFunction((who) => document.getElementById("follow-who").textContent === who,
    { timeout: 10000 }, `Joined as ${name}`);
  return page;
}

// Waits until the page has taken its picture of this tick (it keeps it).
export async function captured(page, run, tick, timeout = 30000) {
  await page.waitForFunction((k) => k in zerathTest.captures, { timeout }, `${run}:${tick}`);
}

// The canvas's RGB bytes as the page took them at this tick.
export async function captureOf(page, run, tick, timeout = 30000) {
  const key = `${run}:${tick}`;
  await captured(page, run, tick, timeout);
  return Buffer.from(await page.evaluate((k) => zerathTest.takeCapture(k), key), "base64");
}

// The sample farthest from the trainer's tick at the same moment (by the
// wall clock both share on this machine): {ticks, sample}.  The ticks the
// test had shown on their own (captureAt) are not the follower's choice
// and do not count.
export function offTrainer(samples, trainer) {
  let worst = { ticks: 0, sample: null };
  for (const sample of samples) {
    if (sample.stopped) continue;
    const theirs = trainer.trainerTickAtWall(sample.wall, sample.run);
    const off = Math.abs(sample.tick - theirs);
    if (off >= worst.ticks) worst = { ticks: off, sample, trainer: theirs };
  }
  return worst;
}
