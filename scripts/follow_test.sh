#!/usr/bin/env bash
# The page following a class (web/site/follow*.js): its clock and frames in
# node, then the page in Debian's chromium and firefox-esr, headless, driven
# by puppeteer-core (tests/web's node modules; no browser is ever
# downloaded), against a stand-in of the room and of the program
# (tests/follow/room_standin.mjs, program_double.js); then, where the build
# has them, the trainer itself (zerath-class on the headless backend) with
# three followers running the real program.
#
#   scripts/follow_test.sh [BUILD-DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$(cd "${1:-build}" && pwd)
if [[ -z ${ZERATH_BROWSER_PREPARED:-} ]]; then  # scripts/browser_tests.sh did this
  ./scripts/web_setup.sh --browser
  ./scripts/web.sh --build >/dev/null
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
export ZERATH_SITE=$PWD/build-web/site
node --test tests/follow/follow_logic.test.mjs
for browser in chromium firefox; do
  ZERATH_BROWSER=$browser node --test tests/follow/follow_page.test.mjs
done
host=$BIN/tests/follow/follow_host
if [[ -x $host ]]; then
  ZERATH_FOLLOW_HOST=$host node --test tests/follow/class_follow.test.mjs
else
  echo "follow test: $host is not in this build (zerath-class or the tests left out): no end-to-end run"
fi
# The same behind a delayed link through nginx over HTTPS, in network
# namespaces of its own (as root; the harness says why when it cannot).
proxy_status=0
if [[ -x $host ]]; then
  ZERATH_FOLLOW_HOST=$host ZERATH_DELAY_LINK=$BIN/tests/class_proxy/delay_link \
    tests/class_proxy/netns_harness.sh --clients 1 -- node --test tests/follow/proxy_follow.test.mjs ||
    proxy_status=$?
  ((proxy_status == 0 || proxy_status == 77)) || exit "$proxy_status"
fi
