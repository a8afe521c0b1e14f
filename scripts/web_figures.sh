#!/usr/bin/env bash
# The page's figures in headless chromium (tests/web/figures.mjs): load time
# (locally and on a slow link, first visit and from the service worker),
# real time at 0.1 and 100 meteors per second, the tick's cost in
# WebAssembly and the size of the site; then Lighthouse behind the
# repository's nginx configuration (tests/web/lighthouse/measure.mjs): three
# runs' scores and layout shift, and the first paint of a first visit on
# 1.6 Mbit/s with 300 ms round trips.  About two minutes.
#   ZERATH_LIGHTHOUSE_RUNS=N   another number of Lighthouse runs
# Lighthouse comes from npm (tests/web/lighthouse/package-lock.json) and
# drives Debian's chromium (CHROME_PATH, default /usr/bin/chromium); no
# browser is downloaded.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/web_setup.sh --browser
./scripts/web.sh --build >/dev/null
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
(cd tests/web/lighthouse && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
ZERATH_SITE=$PWD/build-web/site node tests/web/figures.mjs
CHROME_PATH=${CHROME_PATH:-/usr/bin/chromium} node tests/web/lighthouse/measure.mjs "$PWD/build-web/site"
