#!/usr/bin/env bash
# The page's figures in headless chromium (tests/web/figures.mjs): load time
# (locally and on a slow link, first visit and from the service worker),
# real time at 0.1 and 100 meteors per second, the tick's cost in
# WebAssembly and the size of the site.  About 80 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/web_setup.sh --browser
./scripts/web.sh --build >/dev/null
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
ZERATH_SITE=$PWD/build-web/site node tests/web/figures.mjs
