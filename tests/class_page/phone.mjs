// Phones for the participant's page: Debian's headless chromium with a
// phone's viewport and touch events for every tap, or Debian's Firefox ESR
// (whose headless remote control synthesizes no touches, so there a tap is a
// click); one browser context (own cookies) per phone.
import fs from "node:fs";
import path from "node:path";
import { launchHeadless } from "../web/launch.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
export const root = path.resolve(here, "../..");
export const site = path.join(root, "tools/class/site");

// The browser ("chromium" or "firefox"), as every browser test starts it
// (tests/web/launch.mjs).
export async function launchBrowser(kind = "chromium") {
  const browser = await launchHeadless(kind);
  browser.touch = kind !== "firefox";
  return browser;
}

// Closes the browser, then removes its profile (once its processes are gone).
export async function closeBrowser(browser) {
  await browser.close();
  fs.rmSync(browser.profile, { recursive: true, force: true, maxRetries: 5 });
}

// A new phone on the page; with streamBlocked its event stream always fails.
// page.problems collects page errors and blocked
// content (a strict Content-Security-Policy is in force); page.joinFormShown
// tells whether the join form was ever on screen since the last load.
export async function openPhone(browser, url, { streamBlocked = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  page.problems = [];
  page.requests = [];
  page.on("pageerror", (error) => {
    // Firefox reports the failed stream of streamBlocked as an error of the page.
    if (!String(error).includes("/api/no-such-stream")) page.problems.push(String(error));
  });
  page.on("console", (message) => {
    if (/Content.Security.Policy|Refused to/i.test(message.text())) page.problems.push(message.text());
  });
  page.on("request", (request) => page.requests.push(new URL(request.url()).pathname));
  // A stream that cannot be opened, as behind a proxy that refuses it: every
  // EventSource of the page asks for an address the server does not have.
  if (streamBlocked) {
    await page.evaluateOnNewDocument(() => {
      const Real = window.EventSource;
      window.EventSource = class extends Real {
        constructor() {
          super("/api/no-such-stream");
        }
      };
    });
  }
  await page.evaluateOnNewDocument(() => {
    window.joinFormShown = false;
    document.addEventListener("securitypolicyviolation",
      (event) => console.error(`Refused to load ${event.blockedURI} (${event.violatedDirective})`));
    new MutationObserver(() => {
      const form = document.getElementById("join-form");
      if (form && !form.hidden) window.joinFormShown = true;
    }).observe(document, { subtree: true, childList: true, attributes: true });
  });
  page.touch = browser.touch;
  await page.goto(url);
  return page;
}

// Firefox's phones are tabs of one window, and only the tab in front takes input.
export async function tap(page, selector) {
  if (!page.touch) await page.bringToFront();
  const element = await page.waitForSelector(selector, { visible: true });
  await (page.touch ? element.tap() : element.click());
}

// Taps the keypad's keys one by one: a character, or Backspace / Enter.
export async function tapKeys(page, keys) {
  for (const key of keys) await tap(page, `#keypad [data-key="${key}"]`);
}

// Taps the name field and types as a phone's own keyboard does (text input,
// no key events), then taps Join.
export async function join(page, name) {
  await tap(page, "#name");
  await page.$eval("#name", (field) => { field.value = ""; });
  for (const c of name) await page.keyboard.sendCharacter(c);
  await tap(page, "#join");
}

export function textOf(page, selector) {
  return page.$eval(selector, (element) => element.textContent);
}

// Waits until the element's text is the expected string or matches the
// expected pattern; on a timeout, says what the text was. It looks every
// 100 ms rather than at every frame: a tab behind another draws no frames.
export async function waitText(page, selector, expected, timeout = 15000) {
  const pattern = expected instanceof RegExp ? expected.source : null;
  try {
    await page.waitForFunction((sel, want, re) => {
      const element = document.querySelector(sel);
      if (!element) return false;
      return re !== null ? new RegExp(re).test(element.textContent) : element.textContent === want;
    }, { timeout, polling: 100 }, selector, pattern === null ? expected : null, pattern);
  } catch (error) {
    const now = await page.$eval(selector, (element) => element.textContent).catch(() => "(no element)");
    throw new Error(`${selector}: waited for ${expected}, shows ${JSON.stringify(now)} (${error.message})`);
  }
}

export function isVisible(page, selector) {
  return page.$eval(selector, (element) => element.checkVisibility());
}
