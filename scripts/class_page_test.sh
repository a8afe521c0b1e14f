#!/usr/bin/env bash
# The class participant's page (tools/class/site) on emulated phones: Debian's
# chromium, headless, with a phone's viewport and touch events alone, then
# Debian's Firefox ESR, driven by puppeteer-core (tests/web's node modules; no
# browser is ever downloaded).
#
#   scripts/class_page_test.sh [BUILD-DIR]   (default: build)
#
# Against BUILD-DIR/zerath-class when it is built, else against the test's
# stand-in server of the same HTTP interface.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${1:-build}
./scripts/web_setup.sh --browser
./scripts/install_missing.sh firefox-esr
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
if [[ -x $BIN/zerath-class ]]; then export ZERATH_CLASS=$(cd "$BIN" && pwd)/zerath-class; fi
for browser in chromium firefox; do
  ZERATH_CLASS_BROWSER=$browser node --test tests/class_page/participant.test.mjs
done
