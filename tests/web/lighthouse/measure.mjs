// The page's Lighthouse figures: three runs (mobile, Lighthouse's default
// simulated slow link) of the built site behind the repository's nginx
// configuration, in Debian's chromium (CHROME_PATH, /usr/bin/chromium by
// default; no browser is downloaded); each category's score per run and the
// layout shift; then a first visit on 1.6 Mbit/s with 300 ms round trips,
// its time to the first painted picture.
//
//   node tests/web/lighthouse/measure.mjs SITE     (scripts/web_figures.sh)
import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import { startNginx } from "../nginx.mjs";

const site = process.argv[2];
const kCategories = ["performance", "accessibility", "best-practices", "seo"];
const kRuns = Number(process.env.ZERATH_LIGHTHOUSE_RUNS || 3);
const chromePath = process.env.CHROME_PATH || "/usr/bin/chromium";

async function audit(url, throttling, method = "simulate") {
  const flags = ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking"];
  if (process.geteuid && process.geteuid() === 0) flags.push("--no-sandbox");
  const chrome = await chromeLauncher.launch({ chromePath, chromeFlags: flags });
  try {
    const settings = { onlyCategories: kCategories, logLevel: "error" };
    if (throttling) Object.assign(settings, { throttlingMethod: method, throttling });
    const result = await lighthouse(url, { port: chrome.port, output: "json", logLevel: "error" }, { extends: "lighthouse:default", settings });
    const lhr = result.lhr;
    return {
      scores: Object.fromEntries(kCategories.map((c) => [c, Math.round(lhr.categories[c].score * 100)])),
      firstPaint: lhr.audits["first-contentful-paint"].numericValue,
      shift: lhr.audits["cumulative-layout-shift"].numericValue,
      failed: Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 1 && a.scoreDisplayMode === "binary")
        .map((a) => a.id),
    };
  } finally {
    await chrome.kill();
  }
}

const server = await startNginx(site);
try {
  const url = server.url;
  console.log(`Lighthouse ${(await import("lighthouse/package.json", { with: { type: "json" } })).default.version}, ` +
    `mobile, behind nginx (web/nginx/zerath-site.conf), ${kRuns} runs:`);
  for (let run = 1; run <= kRuns; ++run) {
    const figures = await audit(url, null);
    console.log(`  run ${run}: ${kCategories.map((c) => `${c} ${figures.scores[c]}`).join(", ")}; ` +
      `first paint ${(figures.firstPaint / 1000).toFixed(2)} s, layout shift ${figures.shift.toFixed(3)}` +
      (figures.failed.length ? `; not passed: ${figures.failed.join(", ")}` : ""));
  }
  // The link as the browser's own network emulation makes it (each request
  // 300 ms late, 1.6 Mbit/s), the processor as it is; and as Lighthouse
  // simulates it, on a processor four times slower (its phone).
  const link = { requestLatencyMs: 300, downloadThroughputKbps: 1600, uploadThroughputKbps: 750, cpuSlowdownMultiplier: 1 };
  const emulated = await audit(url, link, "devtools");
  const simulated = await audit(url, { rttMs: 300, throughputKbps: 1600, cpuSlowdownMultiplier: 4 });
  console.log("  first visit on 1.6 Mbit/s with 300 ms round trips, first paint: " +
    `${(emulated.firstPaint / 1000).toFixed(2)} s emulated, ${(simulated.firstPaint / 1000).toFixed(2)} s simulated (4x slower processor)`);
} finally {
  server.stop();
}
