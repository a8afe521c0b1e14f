#!/usr/bin/env bash
# The class participant's page (tools/class/site) on emulated phones: Debian's
# chromium, headless, with a phone's viewport and touch events alone, and
# Debian's Firefox ESR, driven by puppeteer-core (tests/web's node modules; no
# browser is ever downloaded).
#
#   scripts/class_page_test.sh [BUILD-DIR]   (default: build)
#
# The page against a stand-in of the class server that sends a strict
# Content-Security-Policy, then against the class server itself
# (BUILD-DIR/tests/class_page/class_page_host: zerath-class's session on the
# headless backend) in both browsers; in a build without the class server,
# against the stand-in in both.
set -euo pipefail
cd "$(dirname "$0")/.."
host=${1:-build}/tests/class_page/class_page_host
if [[ -z ${ZERATH_BROWSER_PREPARED:-} ]]; then  # scripts/browser_tests.sh did this
  ./scripts/web_setup.sh --browser
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
node --test tests/class_page/number_entry.test.mjs tests/class_page/participant.test.mjs
if [[ ! -x $host ]]; then
  echo "class page test: $host is not in this build (zerath-class or the tests left out): the stand-in only"
  ZERATH_CLASS_BROWSER=firefox node --test tests/class_page/participant.test.mjs
  exit 0
fi
for browser in chromium firefox; do
  ZERATH_CLASS_BROWSER=$browser ZERATH_CLASS_HOST=$(cd "$(dirname "$host")" && pwd)/class_page_host \
    node --test tests/class_page/participant.test.mjs
done
