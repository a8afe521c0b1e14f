// node list_modules.mjs SOURCE SITE FILE...: writes SITE/index.html from
// SOURCE/index.html with its preload list (the "@MODULES@" line) made from
// what the modules in SOURCE import, starting at page.js, so that the list
// follows the code.  Fails when a module imports a file that is not one of
// the site's files (FILE..., the build's one list).
import fs from "node:fs";
import path from "node:path";

const [source, site, ...files] = process.argv.slice(2);
const known = new Set(files);

// The modules a module names in its static imports (a dynamic import(),
// like the score's, loads later on purpose and is left out).
function importsOf(name) {
  const text = fs.readFileSync(path.join(source, name), "utf8");
  const found = [];
  for (const match of text.matchAll(/^\s*(?:import|export)\s[^;]*?\sfrom\s+"\.\/([^"]+)"/gms)) found.push(match[1]);
  return found;
}

const order = [];
const pending = ["page.js"];
while (pending.length) {
  const name = pending.shift();
  if (order.includes(name)) continue;
  if (!known.has(name)) {
    console.error(`list_modules: ${name} is imported but not one of the site's files (web/CMakeLists.txt)`);
    process.exit(1);
  }
  order.push(name);
  pending.push(...importsOf(name));
}

const lines = order.map((name) => `<link rel="modulepreload" href="${name}">`).join("\n");
const text = fs.readFileSync(path.join(source, "index.html"), "utf8").replace("<!-- @MODULES@ -->", lines);
fs.writeFileSync(path.join(site, "index.html"), text);
