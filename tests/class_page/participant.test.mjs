// The participant's page on phones (headless chromium, phone viewport,
// touch alone) in a class: joining, a reload, answers on the keypad, a test
// closed with the truth, a late answer, the results at the end.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { closeBrowser, isVisible, join, launchBrowser, openPhone, site, tap, tapKeys, waitText } from "./phone.mjs";
import { startStandIn } from "./standin.mjs";

const kBrowser = process.env.ZERATH_CLASS_BROWSER || "chromium";
let browser;
let room;

before(async () => {
  browser = await launchBrowser(kBrowser);
  room = await startStandIn(site);
});

after(async () => {
  if (browser) await closeBrowser(browser);
  await room?.close();
});

const kMarkup = "<img src=x onerror=f()>";

test(`a class on three phones (${kBrowser})`, async (t) => {
  let ann;
  let bea;
  let cy;

  await t.test("a phone joins with a name and then follows the room", async () => {
    ann = await openPhone(browser, room.url);
    await waitText(ann, "#state", "Watch the sky");
    assert.equal(await isVisible(ann, "#join-form"), true);
    assert.equal(await isVisible(ann, "#keypad"), false);
    await join(ann, "Ann");
    await waitText(ann, "#who", "Joined as Ann");
    assert.equal(await isVisible(ann, "#join-form"), false);
    assert.equal(await isVisible(ann, "#keypad"), true);
  });

  await t.test("a name taken is refused with the server's sentence; markup in a name stays text", async () => {
    bea = await openPhone(browser, room.url);
    await join(bea, "Ann");
    await waitText(bea, "#join-error", "The name Ann is taken: choose another.");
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
    assert.equal(await ann.$eval("#estimate", (field) => field.value), "2.5");
    await tap(ann, "#send");
    await waitText(ann, "#feedback", "Received: 2.5");
    assert.equal(await ann.$eval("#estimate", (field) => field.value), "");
    assert.equal(room.answerOf("Ann", 1), "2.5");

    await tapKeys(ann, ["3", "1", "4", "1", "5", "9"]);
    assert.equal(await ann.$eval("#estimate", (field) => field.value), "31415");
    await tapKeys(ann, ["Backspace", "Backspace", "Backspace", "Enter"]);
    await waitText(ann, "#feedback", "Received: 31");
    assert.equal(room.answerOf("Ann", 1), "31");
  });

  await t.test("a comma typed on a keyboard is the decimal point", async () => {
    await tap(bea, "#estimate");
    await bea.keyboard.type("1,5x");
    assert.equal(await bea.$eval("#estimate", (field) => field.value), "1.5");
    await bea.keyboard.press("Enter");
    await waitText(bea, "#feedback", "Received: 1.5");
    assert.equal(room.answerOf(kMarkup, 1), "1.5");
  });

  await t.test("the closed test shows the truth, and a late answer is refused with the server's sentence", async () => {
    room.closeTest(23.4);
    await waitText(ann, "#state", room.closedLine("Ann"));
    await waitText(cy, "#state", room.closedLine("Cy"));
    await tapKeys(ann, ["4", "Enter"]);
    await waitText(ann, "#feedback", "Test 1 is closed: your answer was not taken.");
    assert.equal(await ann.$eval("#estimate", (field) => field.value), "4");
    assert.equal(room.answerOf("Ann", 1), "31");
  });

  await t.test("at the end each phone offers its own results and shows its message", async () => {
    room.end();
    for (const [phone, name] of [[ann, "Ann"], [bea, kMarkup], [cy, "Cy"]]) {
      await phone.waitForSelector("#my-results", { visible: true });
      const link = await phone.$eval("#my-results", (a) => ({ href: a.getAttribute("href"), download: a.hasAttribute("download") }));
      assert.deepEqual(link, { href: "/api/results", download: true });
      const block = await phone.evaluate(async () => (await fetch(document.getElementById("my-results").href)).text());
      assert.equal(block, room.blockOf(name));
    }
    await waitText(cy, "#message", "1 test had no answer and was left out of your results.");
    assert.equal(await isVisible(ann, "#message"), false);
  });

  await t.test("nothing was blocked by the page's security policy and no script failed", async () => {
    for (const phone of [ann, bea, cy]) assert.deepEqual(phone.problems, []);
  });
});
