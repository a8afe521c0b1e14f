// Phones for the participant's page: Debian's headless chromium with a
// phone's viewport, touch events for every tap, one browser context (own
// cookies) per phone.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const here = path.dirname(new URL(import.meta.url).pathname);
export const root = path.resolve(here, "../..");
export const site = path.join(root, "tools/class/site");

// The page tests share tests/web's puppeteer-core.
const require = createRequire(path.join(root, "tests/web/package.json"));
const puppeteer = (await import(require.resolve("puppeteer-core"))).default;

function chromiumPath() {
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir, "chromium");
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error("chromium is not on PATH (scripts/web_setup.sh --browser installs it)");
}

// Debian's chromium, headless, in a fresh profile, with no connection of its own.
export async function launchBrowser() {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync"];
  if (process.geteuid && process.geteuid() === 0) args.push("--no-sandbox");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "zerath-class-chromium-"));
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, userDataDir: profile });
  browser.profile = profile;
  return browser;
}

// Closes the browser, then removes its profile (once its processes are gone).
export async function closeBrowser(browser) {
  await browser.close();
  fs.rmSync(browser.profile, { recursive: true, force: true, maxRetries: 5 });
}

// A new phone on the page. page.problems collects page errors and blocked
// content (a strict Content-Security-Policy is in force); page.joinFormShown
// tells whether the join form was ever on screen since the last load.
export async function openPhone(browser, url, { streamBlocked = false } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  page.problems = [];
  page.requests = [];
  page.on("pageerror", (error) => page.problems.push(String(error)));
  page.on("console", (message) => {
    if (/Content.Security.Policy|Refused to/i.test(message.text())) page.problems.push(message.text());
  });
  page.on("request", (request) => page.requests.push(new URL(request.url()).pathname));
  if (streamBlocked) {
    await page.setRequestInterception(true);
    page.on("request", (request) => (request.resourceType() === "eventsource" ? request.abort() : request.continue()));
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
  await page.goto(url);
  return page;
}

export async function tap(page, selector) {
  const element = await page.waitForSelector(selector, { visible: true });
  await element.tap();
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
  await page.keyboard.sendCharacter(name);
  await tap(page, "#join");
}

export function textOf(page, selector) {
  return page.$eval(selector, (element) => element.textContent);
}

// Waits until the element's text is the expected string or matches the
// expected pattern; on a timeout, says what the text was.
export async function waitText(page, selector, expected, timeout = 15000) {
  const pattern = expected instanceof RegExp ? expected.source : null;
  try {
    await page.waitForFunction((sel, want, re) => {
      const element = document.querySelector(sel);
      if (!element) return false;
      return re !== null ? new RegExp(re).test(element.textContent) : element.textContent === want;
    }, { timeout }, selector, pattern === null ? expected : null, pattern);
  } catch (error) {
    const now = await page.$eval(selector, (element) => element.textContent).catch(() => "(no element)");
    throw new Error(`${selector}: waited for ${expected}, shows ${JSON.stringify(now)} (${error.message})`);
  }
}

export function isVisible(page, selector) {
  return page.$eval(selector, (element) => element.checkVisibility());
}
