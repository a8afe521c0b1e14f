#!/usr/bin/env bash
# By hand, after ./scripts/class.sh has built zerath-class and the page:
# zerath-class in a window under Xvfb (seed 11), followed by Chromium and
# Firefox ESR from the address it prints, through one single test typed with
# xdotool.  Its waits are fixed (a 30 s calibration), so CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node tests/follow/window_check.mjs "$PWD"
