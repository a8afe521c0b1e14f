// The phones' page types an estimate by the program's own rule: the table of
// cases that the program's tests read too, run through participant.js's
// rule in node (no page, no browser).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const table = JSON.parse(readFileSync(path.join(root, "tests/data/number_entry_cases.json"), "utf8"));

function participantRule() {
  const context = vm.createContext({});
  vm.runInContext(readFileSync(path.join(root, "tools/class/site/participant.js"), "utf8"), context);
  return context;
}

test("the participant's field holds what the program's field holds", () => {
  const { applyEntryKey, entryText } = participantRule();
  assert.ok(table.cases.length > 0);
  for (const c of table.cases) {
    // Keys one at a time, as the keypad gives them...
    assert.equal([...c.keys].reduce(applyEntryKey, ""), c.text, JSON.stringify(c.keys));
    // ...and typed characters taken out again at once, as a keyboard types.
    if (!c.keys.includes("\b")) assert.equal(entryText(c.keys), c.text, JSON.stringify(c.keys));
  }
});
