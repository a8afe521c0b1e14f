// The participant's page on phones in a class: joining, a reload, answers
// on the keypad, a test closed with the truth, a late answer, the marks of a
// continuous test, the results at the end. Against the class server on the
// headless backend when ZERATH_CLASS_HOST names it, else against the
// stand-in server; in chromium with a phone's viewport and touch alone, or
// with ZERATH_CLASS_BROWSER=firefox in Firefox (where a tap is a click).
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { closeBrowser, isVisible, join, launchBrowser, openPhone, site, tap, tapKeys, textOf, waitText } from "./phone.mjs";
import { startHost } from "./host.mjs";
import { startStandIn } from "./standin.mjs";

const kBrowser = process.env.ZERATH_CLASS_BROWSER || "chromium";
const kHost = process.env.ZERATH_CLASS_HOST || "";
const kServer = kHost ? "class host" : "stand-in";
const kMarkup = "<img src=x onerror=f()>";
const kOneMissed = "1 minute had no answer and was left out of your results.";
const kTwoMissed = "2 minutes had no answer and were left out of your results.";
const markLine = (hours) => `Continuous test: mark ${hours}:30:00 \u2014 your estimate now`;

let browser;
let room;

before(async () => {
  browser = await launchBrowser(kBrowser);
  room = kHost ? await startHost(kHost) : await startStandIn(site);
});

after(async () => {
  if (browser) await closeBrowser(browser);
  await room?.close();
});

const estimateOf = (page) => page.$eval("#estimate", (field) => field.value);

// The line of a closed test for an answer: the truth it names must give the
// error it names (to the percent, the truth being shown to a tenth).
async function checkClosedLine(page, said) {
  const pattern = /^Test 1 closed: the rate was (\d+\.\d) per second, you said ([\d.]+) \((0|[+\u2212]\d+) %\)$/;
  await waitText(page, "#state", pattern);
  const [, truth, answer, error] = pattern.exec(await textOf(page, "#state"));
  assert.equal(answer, said);
  const percent = Number(error.replace("\u2212", "-").replace("+", ""));
  assert.ok(Math.abs(percent - (100 * (Number(said) - Number(truth))) / Number(truth)) <= 1.5,
    `${error} for ${said} against ${truth}`);
  return truth;
}

// The rows of a results block: the rate simulated and the estimate.
function rows(block) {
  return [...block.matchAll(/^ *(\d+\.\d) *\| *(\d+\.\d) *\|/gm)].map((row) => [row[1], row[2]]);
}

test(`a class on three phones (${kBrowser}, ${kServer})`, async (t) => {
  let ann;
  let bea;
  let cy;
  let truth;

  await t.test("a phone joins with a name and then follows the room", async () => {
    ann = await openPhone(browser, room.url);
    await waitText(ann, "#state", "Join the room");
    assert.equal(await isVisible(ann, "#join-form"), true);
    assert.equal(await isVisible(ann, "#keypad"), false);
    await join(ann, "Ann");
    await waitText(ann, "#who", "Joined as Ann");
    await waitText(ann, "#state", "Watch the sky");
    assert.equal(await isVisible(ann, "#join-form"), false);
    assert.equal(await isVisible(ann, "#keypad"), true);
  });

  await t.test("a phone without the room code of the projector's QR code cannot join", async () => {
    const stray = await openPhone(browser, room.bareUrl);
    await join(stray, "Stray");
    await waitText(stray, "#join-error", "Scan the QR code on the screen to join: it carries the room's code.");
    assert.equal(await isVisible(stray, "#join-form"), true);
    await stray.browserContext().close();
  });

  await t.test("a name taken or too long is refused with the server's sentence; markup in a name stays text", async () => {
    bea = await openPhone(browser, room.url);
    for (const [name, refusal] of [["Ann", "The name Ann is taken: choose another."],
      ["Bea the observer of meteors", "A name has 1 to 24 printable characters."]]) {
      await join(bea, name);
      await waitText(bea, "#join-error", refusal);
    }
    await join(bea, kMarkup);
    await waitText(bea, "#who", `Joined as ${kMarkup}`);
    const other = await openPhone(browser, room.url);
    await join(other, kMarkup);
    await waitText(other, "#join-error", `The name ${kMarkup} is taken: choose another.`);
    for (const phone of [bea, other])
      assert.equal(await phone.$$eval("img", (images) => images.length), 0);
    await other.browserContext().close();
  });

  await t.test("a reload returns to the same participant without showing the join form", async () => {
    await ann.reload();
    await waitText(ann, "#who", "Joined as Ann");
    assert.equal(await ann.evaluate(() => window.joinFormShown), false);
  });

  await t.test("a phone whose event stream cannot open follows the room by polling, after a reload too", async () => {
    cy = await openPhone(browser, room.url, { streamBlocked: true });
    await join(cy, "Cy");
    await waitText(cy, "#who", "Joined as Cy");
    await cy.reload();
    await waitText(cy, "#who", "Joined as Cy");
    cy.requests.length = 0;
    room.openTest();
    await waitText(cy, "#state", "Test 1: your estimate");
    assert.ok(cy.requests.includes("/api/state"));
  });

  await t.test("an answer typed on the keypad is acknowledged, and a changed answer replaces it", async () => {
    await waitText(ann, "#state", "Test 1: your estimate");
    await tapKeys(ann, ["2", "0", "Backspace", ".", "5", "."]);
    // A second point stays, as in the program's own field (which would refuse it).
    assert.equal(await estimateOf(ann), "2.5.");
    await tapKeys(ann, ["Backspace"]);
    assert.equal(await estimateOf(ann), "2.5");
    await tap(ann, "#send");
    await waitText(ann, "#feedback", "Received: 2.5");
    assert.equal(await estimateOf(ann), "");

    await tapKeys(ann, ["3", "1", "4", "1", "5", "9"]);
    assert.equal(await estimateOf(ann), "31415");
    await tapKeys(ann, ["Backspace", "Backspace", "Backspace", "Enter"]);
    await waitText(ann, "#feedback", "Received: 31");
    // What the server holds, as another page of the same participant sees it.
    await ann.reload();
    await waitText(ann, "#feedback", "Received: 31");
  });

  await t.test("a comma typed on a keyboard is the decimal point", async () => {
    await tap(bea, "#estimate");
    await bea.keyboard.type("1,5x");
    assert.equal(await estimateOf(bea), "1.5");
    await bea.keyboard.press("Enter");
    await waitText(bea, "#feedback", "Received: 1.5");
  });

  await t.test("the closed test shows the truth, and a late answer is refused with the server's sentence", async () => {
    room.closeTest();
    truth = await checkClosedLine(ann, "31");
    assert.equal(await checkClosedLine(bea, "1.5"), truth);
    await waitText(cy, "#state", /^Test 1 closed: the rate was \d+\.\d per second, you gave no answer$/);
    assert.equal(await textOf(ann, "#feedback"), "");
    await tapKeys(ann, ["4", "Enter"]);
    await waitText(ann, "#feedback", "Test 1 is closed: your answer was not taken.");
    assert.equal(await estimateOf(ann), "4");
    await checkClosedLine(ann, "31");
  });

  await t.test("in a continuous test each mark asks anew, and each phone is told the minutes it missed", async () => {
    room.nextMark();
    for (const phone of [ann, bea, cy]) await waitText(phone, "#state", markLine("00"));
    assert.equal(await textOf(ann, "#feedback"), "");
    await tapKeys(ann, ["Backspace", "1", "2"]);
    assert.equal(await estimateOf(ann), "12");
    await tap(ann, "#send");
    await waitText(ann, "#feedback", "Received: 12");
    room.nextMark();
    await waitText(ann, "#state", markLine("01"));
    assert.equal(await textOf(ann, "#feedback"), "");
    await tapKeys(bea, ["7", "Enter"]);
    await waitText(bea, "#feedback", "Received: 7");
    await room.endContinuous();
    for (const [phone, told] of [[ann, kOneMissed], [bea, kOneMissed], [cy, kTwoMissed]]) {
      await waitText(phone, "#message", told);
      await waitText(phone, "#state", "Watch the sky");
    }
    // Each mark's truth and the phone's own estimate, one line each.
    await waitText(ann, "#marks", /01:30:00: the rate was \d+\.\d, you gave no answer/);
    const annsMarks = await ann.$$eval("#marks li", (items) => items.map((item) => item.textContent));
    assert.equal(annsMarks.length, 2);
    assert.match(annsMarks[0], /^00:30:00: the rate was \d+\.\d, you said 12/);
  });

  await t.test("at the end a phone with answers offers its own results", async () => {
    await room.end();
    for (const [phone, name, said] of [[ann, "Ann", ["31.0", "12.0"]], [bea, null, ["1.5", "7.0"]]]) {
      await waitText(phone, "#state", /^The session has ended: (.*; )?your results are ready$/);
      await waitText(phone, "#my-results", "Download your results");
      assert.equal(await isVisible(phone, "#my-results"), true);
      const link = await phone.$eval("#my-results", (a) => ({ href: a.getAttribute("href"), download: a.hasAttribute("download") }));
      assert.deepEqual(link, { href: "/api/results", download: true });
      const block = await phone.evaluate(async () => (await fetch(document.getElementById("my-results").href)).text());
      if (name) assert.equal(block, room.blockOf(name));
      assert.deepEqual(rows(block).map(([, estimate]) => estimate), said);
      assert.equal(rows(block)[0][0], truth);
    }
    await waitText(cy, "#state", /^The session has ended(: .*)?$/);
    assert.equal(await cy.$("#my-results"), null);
    await waitText(cy, "#message", kTwoMissed);
    assert.equal(await isVisible(ann, "#estimate"), false);
  });

  await t.test("no script failed and nothing was refused by the page's security policy", async () => {
    for (const phone of [ann, bea, cy]) assert.deepEqual(phone.problems, []);
  });
});

// Until the phone asked for the event stream (since its requests were cleared).
async function streamOpened(phone) {
  for (let waited = 0; !phone.requests.includes("/api/events"); waited += 100) {
    assert.ok(waited < 15000, `no new stream: ${phone.requests}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// Chromium alone can take a page off the network; the stand-in can end its streams.
test("a phone that lost the network says so, and catches up when it is back",
  { skip: kHost || kBrowser !== "chromium" ? "with the stand-in in chromium only" : false }, async () => {
    const lonely = await startStandIn(site);
    try {
      const phone = await openPhone(browser, lonely.url);
      await join(phone, "Dee");
      await waitText(phone, "#state", "Watch the sky");
      await phone.setOfflineMode(true);
      lonely.dropStreams();
      await waitText(phone, "#connection", "No connection to the room: trying again.");
      lonely.openTest();
      phone.requests.length = 0;
      await phone.setOfflineMode(false);
      await waitText(phone, "#state", "Test 1: your estimate");
      assert.equal(await isVisible(phone, "#connection"), false);
      await streamOpened(phone);
      // A stream ended by the server alone: the page polls, and opens a new
      // stream as soon as a poll is answered.
      phone.requests.length = 0;
      lonely.dropStreams();
      lonely.closeTest();
      await waitText(phone, "#state", /^Test 1 closed: /);
      await streamOpened(phone);
      assert.deepEqual(phone.problems, []);
    } finally {
      await lonely.close();
    }
  });
