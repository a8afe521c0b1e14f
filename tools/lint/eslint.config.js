// ESLint for the project's JavaScript: the page (web/site), the class's
// participant page (tools/class/site) and the browser tests (tests/**/*.mjs).
// Run from the repository's root: scripts/js_check.sh.
import js from "@eslint/js";
import globals from "globals";

// A few layout rules in place of a formatter: the files are written by hand
// in one style already, and a formatter would rewrite them whole (the
// indentation of a call's arguments, for one, is the writer's).
const layout = {
  quotes: ["error", "double", { avoidEscape: true }],
  semi: ["error", "always"],
  "no-trailing-spaces": "error",
  "eol-last": "error",
  "no-tabs": "error",
  "no-multiple-empty-lines": ["error", { max: 2 }],
};

export default [
  { ignores: ["**/node_modules/**", "build*/**"] },
  js.configs.recommended,
  {
    files: ["web/site/*.js"],
    ignores: ["web/site/sw.js"],
    // Module: the object the Emscripten build's script sets up.
    languageOptions: { sourceType: "module", globals: { ...globals.browser, Module: "readonly" } },
  },
  {
    files: ["web/site/sw.js"],
    languageOptions: { sourceType: "script", globals: globals.serviceworker },
  },
  {
    files: ["tools/class/site/*.js"],
    languageOptions: { sourceType: "script", globals: globals.browser },
  },
  {
    files: ["tests/**/*.mjs"],
    // The tests run functions in the page too, where zerathTest is the
    // page's hook for tests, Module its Emscripten object and axe the
    // accessibility checker they add.
    languageOptions: {
      sourceType: "module",
      globals: { ...globals.node, ...globals.browser, zerathTest: "readonly", axe: "readonly", Module: "readonly" },
    },
  },
  {
    files: ["**/*.js", "**/*.mjs"],
    // A catch that only needs to know that something failed names no error.
    // The results files' columns are runs of blanks, matched as they stand.
    rules: {
      ...layout,
      "no-unused-vars": ["error", { caughtErrors: "none" }],
      "no-regex-spaces": "off",
    },
  },
];
