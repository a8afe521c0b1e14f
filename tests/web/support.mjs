// What the browser tests share: the site on a local server, headless
// chromium or firefox-esr from the system, zerath-headless for the pictures and files the
// page must match, and reading the canvas.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { launchHeadless } from "./launch.mjs";
import { readRgbPng } from "./png.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
export const root = path.resolve(here, "../..");
export const site = path.resolve(process.env.ZERATH_SITE || path.join(root, "build-web/site"));
export const headlessTool = path.resolve(process.env.ZERATH_HEADLESS || path.join(root, "build/zerath-headless"));
export const out = fs.mkdtempSync(path.join(os.tmpdir(), "zerath-web-test-"));

const kTypes = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css",
  ".png": "image/png", ".webmanifest": "application/manifest+json" };

// The site (or a copy of it in dir) on 127.0.0.1 at a free port; resolves
// to {url, close, requests} (requests: the paths asked for, in order).
export async function serveSite(dir = site) {
  const requests = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/\/$/, "/index.html");
    requests.push(name);
    const file = path.join(dir, path.normalize(name));
    fs.readFile(file, (error, data) => {
      if (error || !file.startsWith(dir)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "Content-Type": kTypes[path.extname(file)] || "application/octet-stream" });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const close = () => {
    server.close();
    server.closeAllConnections();
  };
  return { url: `http://127.0.0.1:${server.address().port}/`, close, requests };
}

// The browser of this run: ZERATH_BROWSER=chromium (the default) or firefox.
export const browserName = process.env.ZERATH_BROWSER || "chromium";
export const inFirefox = browserName === "firefox";

// Debian's chromium or firefox-esr (tests/web/launch.mjs), with the page's
// viewport and sound allowed after a gesture; in a fresh profile, or the
// given one, which the caller removes (a browser started again in the
// profile of one that was killed).
export async function launchBrowser({ profile = null } = {}) {
  return launchHeadless(browserName, {
    profile,
    defaultViewport: { width: 1024, height: 768 },
    prefs: {
      "media.autoplay.default": 1,
      "dom.disable_open_during_load": false,
      // A profile whose browser was killed opens as any other.
      "browser.sessionstore.resume_from_crash": false,
      "toolkit.startup.max_resumed_crashes": -1,
    },
    args: ["--autoplay-policy=user-gesture-required"],
  });
}

// Opens the page with the given address query; page errors fail the test.
export async function openPage(browser, base, query = "") {
  const page = await browser.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(String(error)));
  await page.goto(base + query);
  return page;
}

// Runs zerath-headless in dir; stdin answers the file name prompt.
export function runHeadless(dir, args, stdin = "") {
  // Its default results file and detailed records in the test's folder, never the user's.
  const env = { ...process.env, XDG_DATA_HOME: path.join(dir, "xdg-data"), XDG_STATE_HOME: path.join(dir, "xdg-state") };
  const result = spawnSync(headlessTool, ["--timeout", "120", ...args], { cwd: dir, input: stdin, encoding: "latin1", env });
  if (result.status !== 0) throw new Error(`zerath-headless ${args.join(" ")}: status ${result.status}: ${result.stderr}`);
  return result;
}

export function readPng(file) {
  return readRgbPng(fs.readFileSync(file));
}

// Waits until the program waits for key number n with its picture painted.
export async function atKeyWait(page, n, timeout = 60000) {
  await page.waitForFunction((k) => zerathTest.keyWaits === k && zerathTest.waiting && zerathTest.painted,
    { timeout }, n);
}

// Waits until the program is held after the tick set in holdAt, its picture painted.
export async function atHold(page, timeout = 60000) {
  await page.waitForFunction(() => zerathTest.held && zerathTest.painted, { timeout });
}

// The canvas as RGB bytes.
export async function canvasRgb(page) {
  const rgba = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return Array.from(data);
  });
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0; i < rgba.length / 4; ++i)
    for (let k = 0; k < 3; ++k) rgb[i * 3 + k] = rgba[i * 4 + k];
  return rgb;
}

// The number of pixels that differ, and the first of them.
export function pixelDifference(a, b, width) {
  let count = 0;
  let first = null;
  for (let i = 0; i < a.length; i += 3) {
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
      if (!first) first = { x: (i / 3) % width, y: Math.floor(i / 3 / width) };
      ++count;
    }
  }
  return { count, first };
}

// Presses the keys of a string one by one (digits, a point).
export async function typeText(page, text) {
  for (const c of text) await page.keyboard.press(c);
}

// The stored results files listed on the page: name -> exact bytes of the link.
// The results files stored on the page; with records, the detailed
// records (sessions.jsonl) stored beside them too.
export async function storedFiles(page, { records = false } = {}) {
  // Pairs, not an object: a file may be named __proto__.
  const files = await page.evaluate(async (records) => {
    const found = [];
    for (const link of document.querySelectorAll("#results a[download]")) {
      if (!records && link.download === "sessions.jsonl") continue;
      const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
      found.push([link.download, Array.from(bytes)]);
    }
    return found;
  }, records);
  return Object.fromEntries(files.map(([name, bytes]) => [name, Buffer.from(bytes)]));
}

// The run_end ticks of a headless trace, run by run.
export function runEnds(traceFile) {
  const ends = {};
  for (const line of fs.readFileSync(traceFile, "utf8").split("\n")) {
    if (!line.includes('"event":"run_end"')) continue;
    const event = JSON.parse(line);
    ends[event.run] = event.tick;
  }
  return ends;
}

// A results block from its second line on (the first holds the date and time).
export function fromLineTwo(bytes) {
  const text = bytes.toString("latin1");
  return text.slice(text.indexOf("\r\n") + 2);
}
