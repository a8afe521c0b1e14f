// node precompress.mjs SITE FILE...: writes FILE.gz beside each of the
// site's text and WebAssembly files (and FILE.br where brotli is given as
// BROTLI=path), for a server that sends precompressed files as they are
// (nginx's gzip_static).  A compressed file is only written again when its
// source changed.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [site, ...files] = process.argv.slice(2);
const brotli = process.env.BROTLI || "";
const kCompressed = /\.(html|js|mjs|css|wasm|webmanifest|json|svg|txt)$/;

function stale(source, target) {
  return !fs.existsSync(target) || fs.statSync(target).mtimeMs < fs.statSync(source).mtimeMs;
}

for (const name of files.filter((f) => kCompressed.test(f))) {
  const source = path.join(site, name);
  if (stale(source, `${source}.gz`))
    fs.writeFileSync(`${source}.gz`, zlib.gzipSync(fs.readFileSync(source), { level: 9 }));
  if (brotli && stale(source, `${source}.br`))
    execFileSync(brotli, ["-q", "11", "-f", "-k", "-o", `${source}.br`, source]);
}
