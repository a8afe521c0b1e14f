// The site through Debian's nginx with the repository's configuration
// (nginx.mjs): the precompressed files, the types, the cache headers, and
// the page itself loaded through it.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before, test } from "node:test";
import zlib from "node:zlib";
import { startNginx } from "./nginx.mjs";
import { atKeyWait, launchBrowser, site } from "./support.mjs";

let server;
let base;

// Raw HTTP: the body as sent (compressed or not) and the headers.
function get(file, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(base + file, { headers }, (response) => {
      const chunks = [];
      response.on("data", (chunk) => chunks.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on("error", reject);
  });
}

before(async () => {
  server = await startNginx(site);
  base = server.url;
});

after(() => {
  if (server) server.stop();
});

const kTypes = [
  ["", "text/html"], ["index.html", "text/html"], ["page.js", "text/javascript"],
  ["zerath.js", "text/javascript"], ["zerath.wasm", "application/wasm"], ["sw.js", "text/javascript"],
  ["manifest.webmanifest", "application/manifest+json"],
];

test("the site's files go out precompressed where the browser takes gzip, as they are elsewhere", async () => {
  for (const [file, type] of kTypes) {
    const bytes = fs.readFileSync(path.join(site, file || "index.html"));
    const packed = await get(file, { "Accept-Encoding": "gzip, deflate, br" });
    assert.equal(packed.status, 200, file);
    assert.equal(packed.headers["content-type"].split(";")[0], type, file);
    assert.equal(packed.headers["content-encoding"], "gzip", file);
    assert.match(packed.headers.vary || "", /Accept-Encoding/i, file);
    // The build's file, sent as it is (not compressed again at request time).
    assert.deepEqual(packed.body, fs.readFileSync(path.join(site, (file || "index.html") + ".gz")), file);
    assert.deepEqual(zlib.gunzipSync(packed.body), bytes, file);
    const plain = await get(file);
    assert.equal(plain.headers["content-encoding"], undefined, file);
    assert.deepEqual(plain.body, bytes, file);
  }
  const icon = await get("zerath-192.png", { "Accept-Encoding": "gzip" });
  assert.equal(icon.headers["content-type"], "image/png");
  assert.equal(icon.headers["content-encoding"], undefined, "a PNG is compressed already");
});

test("every file is checked again before it is used: an unchanged one costs a 304", async () => {
  for (const file of ["", "sw.js", "zerath.wasm", "page.js"]) {
    const first = await get(file, { "Accept-Encoding": "gzip" });
    assert.equal(first.headers["cache-control"], "no-cache", file);
    assert.equal(first.headers["x-content-type-options"], "nosniff", file);
    assert.ok(first.headers.etag, file);
    const again = await get(file, { "Accept-Encoding": "gzip", "If-None-Match": first.headers.etag });
    assert.equal(again.status, 304, file);
    assert.equal(again.body.length, 0, file);
  }
  const missing = await get("no-such-file.js");
  assert.equal(missing.status, 404);
  assert.equal(missing.headers["cache-control"], "no-cache");
});

test("the page runs through nginx", async () => {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.goto(base + "?seed=3");
    await atKeyWait(page, 1);
    assert.match(await page.$eval("#sky-words", (p) => p.textContent), /^Welcome to this little meteor simulation!/);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
