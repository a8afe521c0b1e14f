// node write_page.mjs SOURCE SITE FILE...: writes SITE/index.html from
// SOURCE/index.html with
//   - its preload list (the "@MODULES@" line) made from what the modules in
//     SOURCE import, starting at page.js, so that the list follows the code;
//     fails when a module imports a file that is not one of the site's
//     files (FILE..., the build's one list);
//   - SOURCE/page.css in place of its link: the style comes with the page,
//     not a round trip later, so that the first picture is painted as soon
//     as the page has arrived.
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
    console.error(`write_page: ${name} is imported but not one of the site's files (web/CMakeLists.txt)`);
    process.exit(1);
  }
  order.push(name);
  pending.push(...importsOf(name));
}

const lines = order.map((name) => `<link rel="modulepreload" href="${name}">`).join("\n");
const style = fs.readFileSync(path.join(source, "page.css"), "utf8").trim();
const link = '<link rel="stylesheet" href="page.css">';
const page = fs.readFileSync(path.join(source, "index.html"), "utf8");
if (!page.includes(link)) {
  console.error("write_page: index.html has no link to page.css");
  process.exit(1);
}
const text = page.replace("<!-- @MODULES@ -->", () => lines).replace(link, () => `<style>\n${style}\n</style>`);
fs.writeFileSync(path.join(site, "index.html"), text);
