#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh             the suite, then the real-window tests, the page
#                               in real browsers and the package, on one build
#   scripts/test.sh --sanitize  the suite under AddressSanitizer and UBSan
# Each step's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
STAGE_TITLE="test.sh${1:+ $1} step times"
source scripts/stage_times.sh
stage setup ./scripts/setup.sh
stage build ./scripts/build.sh "$@"
dir=build
[[ ${1:-} == --sanitize ]] && dir=build-sanitize
stage ctest ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
[[ ${1:-} == --sanitize ]] && exit 0
stage "window" ./scripts/window_test.sh "$dir"
stage "desktop" ./scripts/desktop_test.sh "$dir"           # the menu entry in xterm, a lost display
stage "window fit" ./scripts/window_fit_test.sh "$dir"     # the framed window on a desktop
stage "browsers" ./scripts/browser_tests.sh "$dir"         # the page in both browsers, the class page on phones
stage "package" ./scripts/package_test.sh "$dir"           # cmake --install and the .deb
