# The start shared by the tests of the real window (scripts/window_test.sh,
# window_fit_test.sh, desktop_test.sh).  Sourced first, as
#   source "$(dirname "$0")/../tests/window/preamble.sh" FOLDER "$@"
# it enters the repository and sets ROOT, BIN (the build folder given as the
# script's first argument, default build) and OUT (BIN/FOLDER, the test's
# pictures and logs).  The script defines fail before it calls needs or
# start_xvfb.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit 1
ROOT=$PWD
BIN=$(cd "${2:-build}" 2>/dev/null && pwd) || { echo "${1%-test}: no build folder ${2:-build}"; exit 1; }
OUT=$BIN/$1

# Every program these tests start as a desktop or a terminal would start it:
# the signals that end a program with their default actions, whatever this
# script inherited (under nohup SIGHUP is ignored, and bash cannot undo an
# ignore it was started with).
AS_STARTED_BY_DESKTOP=(env --default-signal=HUP,INT,TERM,PIPE,QUIT)

# needs TOOL...: the tools and the two programs are there; OUT is made empty.
needs() {
  local tool b
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
  done
  for b in zerath zerath-headless; do
    [[ -x $BIN/$b ]] || fail "$BIN/$b is not built"
  done
  rm -rf "$OUT" && mkdir -p "$OUT" || fail "cannot make $OUT"
}

# start_xvfb WIDTHxHEIGHT LOG: a virtual display of its own (Xvfb picks a
# free number and writes it to -displayfd), in XVFB_PID and DISPLAY.
start_xvfb_display() {
  local size=$1 log=$2 fd number=""
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp -noreset >"$log" 2>&1 &
  XVFB_PID=$!
  read -r -t 15 -u "$fd" number || fail "Xvfb did not start (see $log)"
  exec {fd}<&-
  export DISPLAY=:$number
  unset WAYLAND_DISPLAY
}
