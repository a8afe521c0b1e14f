#!/usr/bin/env bash
# The browser suites side by side: the page in Chromium, the page in Firefox
# (scripts/web_test.sh), the class page (scripts/class_page_test.sh) and the
# page following a class (scripts/follow_test.sh).  Each has its own browser
# profiles, servers on free ports and temporary folders, so they share
# nothing but what is made once here first: the browsers' install, the
# site's build and the tests' node modules.  Each suite's output is shown
# whole when it ends.  On a machine of fewer than 8 processors they run one
# after another: side by side there, the real-time suites (a follower in step
# with its trainer, a page closed while it saves) starve each other.
#
#   scripts/browser_tests.sh [BUILD-DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=${1:-build}
LOGS=$BIN/browser-tests
./scripts/web_setup.sh --browser
./scripts/web.sh --build >/dev/null
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
rm -rf "$LOGS" && mkdir -p "$LOGS"
export ZERATH_BROWSER_PREPARED=1
names=() pids=()
one_by_one=$(($(nproc) < 8))
start() {
  local name=$1
  shift
  "$@" >"$LOGS/$name.log" 2>&1 &
  names+=("$name") pids+=($!)
  # The status is kept by the shell until the loop below asks for it.
  if ((one_by_one)); then while kill -0 $! 2>/dev/null; do sleep 0.2; done; fi
}
start web-chromium env ZERATH_BROWSERS=chromium ./scripts/web_test.sh "$BIN"
start web-firefox env ZERATH_BROWSERS=firefox ./scripts/web_test.sh "$BIN"
start class-page ./scripts/class_page_test.sh "$BIN"
start follow ./scripts/follow_test.sh "$BIN"
failed=()
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  echo "=== ${names[$i]} (status $status)"
  cat "$LOGS/${names[$i]}.log"
  ((status == 0)) || failed+=("${names[$i]}")
done
((${#failed[@]} == 0)) || { echo "browser tests FAILED: ${failed[*]} (logs in $LOGS)"; exit 1; }
echo "browser tests passed"
