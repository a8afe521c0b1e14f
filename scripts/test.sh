#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh             the suite, then the real-window test and the page
#                               in a real browser
#   scripts/test.sh --sanitize  the suite under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh "$@"
dir=build
[[ ${1:-} == --sanitize ]] && dir=build-sanitize
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
[[ ${1:-} == --sanitize ]] || ./scripts/window_test.sh "$dir"
[[ ${1:-} == --sanitize ]] || ./scripts/desktop_test.sh "$dir"  # the menu entry in xterm, a lost display
[[ ${1:-} == --sanitize ]] || ./scripts/window_fit_test.sh "$dir"  # the framed window on a desktop
[[ ${1:-} == --sanitize ]] || ./scripts/web_test.sh "$dir"
[[ ${1:-} == --sanitize ]] || ./scripts/class_page_test.sh "$dir"  # the class page on phones
[[ ${1:-} == --sanitize ]] || ./scripts/package_test.sh "$dir"  # cmake --install and the .deb
