// A follower over the internet: the trainer (follow_host, real time) in a
// network namespace of its own, nginx with HTTPS in another, and a
// follower in headless Chromium in a third, behind a link delayed by
// 100 ms, give or take 30 ms, each way (tests/class_proxy/netns_harness.sh
// makes them; run through it, as root).  A training run and a single test:
// at twenty chosen ticks of each the follower's canvas equals the
// trainer's picture, every tick it shows is within 10 ticks of the
// trainer's, and each run ends at the trainer's tick.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { launchHeadless } from "../web/launch.mjs";
import { captureOf, followerOf, offTrainer, sleep } from "./follower.mjs";
import { startTrainer } from "./trainer.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const env = process.env;
const site = path.resolve(env.ZERATH_SITE || path.join(here, "../../build-web/site"));
const [clientNs] = env.ZERATH_NETNS_CLIENTS.split(" ");
// The run's start reaches the follower a link's delay late (100 ms, give
// or take 30: 7 to 13 ticks), and the follower keeps back by up to 4 ticks:
// the ticks compared come after the first anchors and apart from one
// another, since each is shown on its own, and one shown late would make
// the next one late too.
const kTicks = Array.from({ length: 20 }, (_, i) => 26 + 25 * i - (i % 2));
const kShots = [1, 2].flatMap((run) => kTicks.map((tick) => ({ run, tick })));

let trainer;
let browser;

// Chromium in the client's namespace, driven over a pipe (no port to reach
// across namespaces), trusting the run's certificate by its key.
async function chromiumBehindLink() {
  const wrapper = path.join(env.ZERATH_HARNESS_DIR, "chromium-in-client");
  fs.writeFileSync(wrapper, `#!/bin/sh\nexec ip netns exec ${clientNs} chromium "$@"\n`, { mode: 0o755 });
  return launchHeadless("chromium", {
    executablePath: wrapper, pipe: true,
    args: [`--ignore-certificate-errors-spki-list=${env.ZERATH_PROXY_SPKI}`],
  });
}

before(async () => {
  trainer = await startTrainer(env.ZERATH_FOLLOW_HOST, kShots,
    ["--port", env.ZERATH_TRAINER_PORT, "--public-url", env.ZERATH_PROXY_URL,
      "--trusted-proxy", env.ZERATH_PROXY_ADDRESS, "--site", site],
    { prefix: ["ip", "netns", "exec", env.ZERATH_NETNS_TRAINER], base: env.ZERATH_PROXY_URL });
  browser = await chromiumBehindLink();
});

after(async () => {
  await browser?.close();
  await trainer?.close();
});

test(`a follower behind a link of ${env.ZERATH_LINK_DELAY_MS} ms through the proxy`, async (t) => {
  const page = await followerOf(browser, trainer.sky, "Far");
  await page.evaluate((at) => {
    zerathTest.captureAt = at;
  }, kShots);
  const key = (k) => trainer.type(k);
  key(" ");
  await sleep(300);
  key(" 1");
  await sleep(300);
  key("5\r");
  await sleep(300);
  key(" ");
  await trainer.atTick(1, 520);
  key(" ");
  const first = await trainer.ended(1);
  key("0\r");
  await sleep(300);
  key("2");
  await sleep(300);
  key(" ");
  await trainer.atTick(2, 520);
  key(" ");
  const second = await trainer.ended(2);

  for (const { run, tick } of kShots) {
    const ours = await captureOf(page, run, tick);
    assert.ok(ours.equals(trainer.picture(run, tick)), `run ${run} tick ${tick}: not the trainer's picture`);
  }
  await page.waitForFunction(() => zerathTest.followEnds.length === 2, { timeout: 10000 });
  const ends = await page.evaluate(() => zerathTest.followEnds);
  assert.deepEqual(ends, [{ run: 1, tick: first.tick }, { run: 2, tick: second.tick }]);
  const samples = await page.evaluate(() => zerathTest.followSamples);
  assert.ok(samples.length > 200, `${samples.length} ticks shown`);
  // While the trainer's run goes on, the follower is within 10 ticks of it.
  // A run ended by a key is told a link's delay late: until then the
  // follower goes on computing that run exactly, and shows at most that
  // delay's ticks past the end (100 ms, give or take 30, and a frame).
  const during = samples.filter((s) => s.wall <= trainer.lastWall(s.run));
  const worst = offTrainer(during, trainer);
  const endOf = { 1: first.tick, 2: second.tick };
  const past = Math.max(0, ...samples.map((s) => s.tick - endOf[s.run]));
  t.diagnostic(`${samples.length} ticks shown, at most ${worst.ticks} off the trainer's during its runs, ` +
    `at most ${past} past a run's end`);
  assert.ok(worst.ticks <= 10, JSON.stringify(worst));
  assert.ok(past <= 18, `${past} ticks shown past the end of a run`);
  assert.deepEqual(page.problems, []);
});
