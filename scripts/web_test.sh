#!/usr/bin/env bash
# The page in real browsers: Debian's chromium (over the DevTools protocol)
# and firefox-esr (over WebDriver BiDi), headless, driven by puppeteer-core
# (tests/web) with real key events; its canvas and its stored files compared
# with zerath-headless's pictures and files for the same seed and keys, its
# score with zerath-stats's words and plot; touch screens, the service worker
# offline, the sky's sizes, axe-core on every screen, the site through nginx.
#
#   scripts/web_test.sh [BUILD-DIR]      (default: build, for zerath-headless)
#   ZERATH_BROWSERS="firefox" scripts/web_test.sh    one browser only
#
# Installs what is missing (scripts/web_setup.sh --browser), builds the site into
# build-web/site and the test's node modules from package-lock.json; no
# browser is ever downloaded.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$(cd "${1:-build}" && pwd)
for tool in zerath-headless zerath-stats; do
  [[ -x $BIN/$tool ]] || { echo "web test: $BIN/$tool is not built"; exit 1; }
done
./scripts/web_setup.sh --browser
./scripts/web.sh --build >/dev/null
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
# One test file at a time: the cases measure real time.  The test files
# are found by node (tests/web/*.test.mjs), as `npm test` there runs them.
for browser in ${ZERATH_BROWSERS:-chromium firefox}; do
  echo "web test in $browser"
  (cd tests/web && ZERATH_BROWSER=$browser ZERATH_SITE=$PWD/../../build-web/site ZERATH_HEADLESS=$BIN/zerath-headless \
    npm test --silent)
done
