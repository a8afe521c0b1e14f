// node stamp_offline.mjs TEMPLATE SITE: writes SITE/sw.js from the service
// worker's template with the list of the site's files and a version made
// from their names and contents.  The file is only rewritten when that
// changes, so an unchanged site keeps its worker.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";

const [template, site] = process.argv.slice(2);
// The precompressed copies (.gz, .br) are the server's business: the
// worker asks for the files by their own names.
const files = fs.readdirSync(site).filter((name) => name !== "sw.js" && !/\.(gz|br)$/.test(name) &&
  fs.statSync(path.join(site, name)).isFile()).sort();
const hash = crypto.createHash("sha256");
for (const name of files) hash.update(name).update("\0").update(fs.readFileSync(path.join(site, name)));
const text = fs.readFileSync(template, "utf8")
  .replace('"@VERSION@"', JSON.stringify(hash.digest("hex").slice(0, 16)))
  .replace('["@FILES@"]', JSON.stringify(files));
const target = path.join(site, "sw.js");
if (!fs.existsSync(target) || fs.readFileSync(target, "utf8") !== text) fs.writeFileSync(target, text);
