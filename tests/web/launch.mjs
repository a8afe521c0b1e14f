// The one way the browser tests start a browser (tests/web and
// tests/class_page): Debian's chromium or firefox-esr, headless, in a fresh
// profile of its own, with no connection of its own; the profile goes when
// the browser has closed.  Firefox is driven over WebDriver BiDi.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

export function onPath(name) {
  for (const dir of (process.env.PATH || "").split(":")) {
    const candidate = path.join(dir, name);
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error(`${name} is not on PATH (scripts/web_setup.sh installs it)`);
}

// kind: "chromium" or "firefox"; profile: a profile folder the caller keeps
// and removes (default: a fresh one, removed here); prefs: Firefox's
// preferences beyond the quiet ones; args: Chromium's switches beyond the
// quiet ones; the other options go to puppeteer as they are
// (defaultViewport, for one).
export async function launchHeadless(kind, { profile: given = null, prefs = {}, args = [], ...options } = {}) {
  const profile = given || fs.mkdtempSync(path.join(os.tmpdir(), `zerath-${kind}-`));
  let browser;
  if (kind === "firefox") {
    browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: onPath("firefox-esr"),
      headless: true,
      userDataDir: profile,
      extraPrefsFirefox: {
        "app.update.enabled": false,
        "browser.shell.checkDefaultBrowser": false,
        "datareporting.policy.dataSubmissionEnabled": false,
        "network.captive-portal-service.enabled": false,
        "network.connectivity-service.enabled": false,
        ...prefs,
      },
      ...options,
    });
  } else {
    const quiet = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"];
    if (process.geteuid && process.geteuid() === 0) quiet.push("--no-sandbox");
    browser = await puppeteer.launch({
      executablePath: onPath("chromium"),
      headless: true,
      args: [...quiet, ...args],
      userDataDir: profile,
      ...options,
    });
  }
  browser.profile = profile;
  browser.on("disconnected", () => {
    if (given) return;
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
    } catch (e) {
      // a profile left in the temporary folder harms nothing
    }
  });
  return browser;
}
