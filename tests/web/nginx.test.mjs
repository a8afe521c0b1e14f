// The site through Debian's nginx with the repository's configuration
// (web/nginx/zerath-site.conf), on loopback at a free port, in a prefix of
// its own, run as the current user: the precompressed files, the types, the
// cache headers, and the page itself loaded through it.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import zlib from "node:zlib";
import { atKeyWait, launchBrowser, root, site } from "./support.mjs";

let nginx;
let base;
let prefix;

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

function configFor(port) {
  const temp = (name) => path.join(prefix, name);
  return `daemon off;
master_process off;
pid ${temp("nginx.pid")};
error_log ${temp("error.log")};
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path ${temp("body")};
  proxy_temp_path ${temp("proxy")};
  fastcgi_temp_path ${temp("fastcgi")};
  uwsgi_temp_path ${temp("uwsgi")};
  scgi_temp_path ${temp("scgi")};
  server {
    listen 127.0.0.1:${port};
    root ${site};
    include ${path.join(root, "web/nginx/zerath-site.conf")};
  }
}
`;
}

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

async function started(port) {
  for (const until = Date.now() + 10000; Date.now() < until;) {
    if (nginx.exitCode !== null) return false;
    try {
      await get("sw.js");
      return true;
    } catch (e) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
  throw new Error(`nginx did not answer on port ${port}`);
}

before(async () => {
  prefix = fs.mkdtempSync(path.join(os.tmpdir(), "zerath-nginx-"));
  // A port found free may be taken before nginx binds it: then another.
  for (let attempt = 0; attempt < 5; ++attempt) {
    const port = await freePort();
    fs.writeFileSync(path.join(prefix, "nginx.conf"), configFor(port));
    nginx = spawn("nginx", ["-p", prefix, "-c", path.join(prefix, "nginx.conf"), "-e", path.join(prefix, "error.log")],
      { stdio: "ignore" });
    base = `http://127.0.0.1:${port}/`;
    if (await started(port)) return;
  }
  throw new Error(`nginx did not start: ${fs.readFileSync(path.join(prefix, "error.log"), "utf8")}`);
});

after(() => {
  if (nginx && nginx.exitCode === null) nginx.kill();
  fs.rmSync(prefix, { recursive: true, force: true });
});

const kTypes = [
  ["", "text/html"], ["index.html", "text/html"], ["page.js", "text/javascript"], ["page.css", "text/css"],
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
