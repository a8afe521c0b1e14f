// The follower page against a stand-in of the room (room_standin.mjs) and a
// stand-in of the program (program_double.js), in Chromium or, with
// ZERATH_BROWSER=firefox, Firefox ESR: the join, the clock's pings, the
// ticks shown against the trainer's, the pictures taken at chosen ticks, a
// follower that joins late on a slow machine and one hidden for 10 s, the
// answer from the keypad, the end of a run, the results link, and nothing
// kept in the page's own storage.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { launchHeadless } from "../web/launch.mjs";
import { startRoom } from "./room_standin.mjs";
import { captureOf, followerOf, offTrainer, sleep } from "./follower.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.env.ZERATH_SITE || path.join(here, "../../build-web/site"));
const kBrowser = process.env.ZERATH_BROWSER || "chromium";

let browser;
let room;

before(async () => {
  browser = await launchHeadless(kBrowser);
  room = await startRoom(site, path.join(here, "program_double.js"));
});

after(async () => {
  await browser?.close();
  await room?.close();
});

const isShown = (element) => element.getClientRects().length > 0;

// The picture program_double.js draws, as RGB.
function picture(run, tick) {
  const rgb = Buffer.alloc(640 * 480 * 3);
  for (let y = 0; y < 480; ++y) {
    for (let x = 0; x < 640; ++x) {
      const grey = (x * 7 + y * 3 + run * 50 + tick) & 255;
      rgb.set([grey, (grey + 85) & 255, (grey + 170) & 255], (y * 640 + x) * 3);
    }
  }
  return rgb;
}

test(`followers of a room (${kBrowser})`, async (t) => {
  let ann;
  let bo;
  let run;
  const captureTicks = [60, 61, 300];

  await t.test("a follower joins with a name; its clock is synced by pings", async () => {
    ann = await followerOf(browser, room.url, "Ann", {
      beforeJoin: async (page) => assert.equal(await page.$eval("#follow-answering", isShown), false),
    });
    assert.match(new URL(ann.url()).search, /follow=1/);
    await ann.evaluate((ticks) => {
      zerathTest.captureAt = ticks.map((tick) => ({ run: 1, tick }));
    }, captureTicks);
    await ann.waitForFunction(() => document.getElementById("follow-who").textContent === "Joined as Ann");
    const pings = () => room.requests.filter((r) => r === "POST /api/ping").length;
    for (let i = 0; i < 50 && pings() < 8; ++i) await sleep(100);
    assert.ok(pings() >= 8, `${pings()} pings`);
  });

  await t.test("in step with the trainer, and the chosen ticks' pictures as drawn", async () => {
    run = room.startRun("training");
    await ann.waitForFunction(() => zerathTest.follow?.tick >= 350, { timeout: 20000 });
    const samples = await ann.evaluate(() => zerathTest.followSamples);
    const worst = offTrainer(samples, room);
    assert.ok(worst.ticks <= 10, `a follower's tick ${worst.ticks} ticks off the trainer's (${JSON.stringify(worst)})`);
    for (const tick of captureTicks) {
      const shot = await captureOf(ann, run, tick);
      assert.ok(shot.equals(picture(run, tick)), `the canvas at tick ${tick} is not the program's picture`);
    }
    assert.equal(await ann.$eval("#behind", (line) => line.hidden), true);
  });

  await t.test("one joins late on a slow machine: catches up unseen, says so, then in step", async () => {
    bo = await followerOf(browser, `${room.base}/sky/?room=${room.code}&follow=1&tickcost=1.5`, "Bo");
    await bo.waitForFunction(() => zerathTest.follow && !zerathTest.follow.behind && zerathTest.follow.tick > 0,
      { timeout: 30000 });
    assert.equal(await bo.evaluate(() => window.behindSeen), true, "the line over the sky never said so");
    await sleep(1000);
    const { samples, presents } = await bo.evaluate(() =>
      ({ samples: zerathTest.followSamples, presents: window.programDouble.presents }));
    assert.ok(samples[0].tick > 300, `first shown tick ${samples[0].tick}`);
    assert.ok(offTrainer(samples, room).ticks <= 10, JSON.stringify(offTrainer(samples, room)));
    assert.ok(presents <= samples.length + 1, `${presents} pictures for ${samples.length} ticks shown`);
  });

  await t.test("one hidden for 10 s shows nothing meanwhile, then the trainer's tick again", async () => {
    const other = await ann.browserContext().newPage();
    await other.bringToFront();
    await ann.waitForFunction(() => document.hidden, { timeout: 5000 });
    const hiddenAt = room.wall(performance.now());
    await sleep(10000);
    const shownAt = room.wall(performance.now());
    await ann.bringToFront();
    await other.close();
    await ann.waitForFunction((at) => zerathTest.followSamples.some((s) => s.wall > at + 300), { timeout: 10000 },
      shownAt);
    const samples = await ann.evaluate(() => zerathTest.followSamples);
    const during = samples.filter((s) => s.wall > hiddenAt + 100 && s.wall < shownAt);
    assert.deepEqual(during, [], "ticks shown while hidden");
    const since = samples.filter((s) => s.wall > shownAt);
    assert.ok(offTrainer(since, room).ticks <= 10, JSON.stringify(offTrainer(since, room)));
  });

  await t.test("an answer from the keypad beside the sky reaches the room", async () => {
    room.openAnswers("Test 1: your estimate");
    await ann.waitForFunction(() => document.body.classList.contains("open"));
    for (const key of ["2", ".", "5", "Enter"]) await ann.click(`#keypad button[data-key="${key}"]`);
    await ann.waitForFunction(() => document.getElementById("follow-feedback").textContent === "Received: 2.5");
    assert.deepEqual(room.participants().find((p) => p.name === "Ann").answers, ["2.5"]);
    // The keyboard types into the field too, wherever the focus is.
    await ann.focus("#screen");
    for (const key of ["1", "2", ","]) await ann.keyboard.press(key);
    assert.equal(await ann.$eval("#follow-estimate", (field) => field.value), "12.");
  });

  await t.test("the run's end: the program ends it at the trainer's tick", async () => {
    const endTick = room.endRun("escape");
    for (const page of [ann, bo]) {
      await page.waitForFunction(() => window.programDouble.ends.length === 1);
      const [ending] = await page.evaluate(() => window.programDouble.ends);
      assert.deepEqual([ending.run, ending.tick, ending.how], [run, endTick, 2]);
    }
  });

  await t.test("the results link at the session's end; a reload is still Ann; nothing stored here", async () => {
    room.endSession();
    await ann.waitForSelector("#follow-results");
    const block = await ann.$eval("#follow-results", async (link) => (await fetch(link.href)).text());
    assert.equal(block, "results of Ann: 2.5\r\n");
    await ann.reload();
    await ann.waitForFunction(() => document.getElementById("follow-who").textContent === "Joined as Ann");
    assert.equal(await ann.evaluate(() => window.joinFormShown), false);
    const kept = await ann.evaluate(async () => ({
      workers: (await navigator.serviceWorker?.getRegistrations?.())?.length ?? 0,
      databases: indexedDB.databases ? (await indexedDB.databases()).length : 0,
    }));
    assert.deepEqual(kept, { workers: 0, databases: 0 });
    assert.ok(!room.requests.includes("GET /sky/sw.js"), "the service worker was asked for");
  });

  for (const page of [ann, bo]) if (page) assert.deepEqual(page.problems, []);
});
