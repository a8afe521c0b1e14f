#!/usr/bin/env bash
# The window's share of a core at 100 meteors per second: the real zerath
# under a virtual X display of its own (Xvfb), driven by xdotool into a
# training run at 100 per second, its processor time (utime + stime of
# /proc/PID/stat, all its threads) over 20 s in the window as it opens and
# over 20 s at full screen (F11), and the X server's over the same time
# (what the window's requests cost it).  About a minute.
#
#   scripts/window_figures.sh [BUILD-DIR] [SCREEN]   (default: build 1024x768,
#                                                     where the window opens at 1x)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$(cd "${1:-build}" && pwd)
SCREEN=${2:-1024x768}
SECONDS_MEASURED=20
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
WORK=$(mktemp -d)
XVFB_PID="" ZPID=""
cleanup() {
  [[ -n $ZPID ]] && kill "$ZPID" 2>/dev/null
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
exec {DFD}<> <(:)
Xvfb -displayfd "$DFD" -screen 0 "${SCREEN}x24" -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
read -r -t 15 -u "$DFD" number || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$number
export XDG_DATA_HOME=$WORK/data XDG_STATE_HOME=$WORK/state
env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY "$BIN/zerath" </dev/null >"$WORK/out" 2>&1 &
ZPID=$!
# Without a window manager the one window has the keyboard; xdotool's keys
# go through the XTEST extension, as a keyboard's do.
xdotool search --sync --onlyvisible --name '^zerath$' >/dev/null
press() { xdotool key --delay 60 "$@"; sleep 1; }
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
measure() {
  local before after xBefore xAfter
  before=$(cpu "$ZPID") xBefore=$(cpu "$XVFB_PID")
  sleep "$SECONDS_MEASURED"
  after=$(cpu "$ZPID") xAfter=$(cpu "$XVFB_PID")
  awk -v t="$((after - before))" -v x="$((xAfter - xBefore))" -v hz="$(getconf CLK_TCK)" \
    -v s="$SECONDS_MEASURED" \
    'BEGIN { printf "%.2f %% of a core (the X server: %.2f %%)", 100 * t / hz / s, 100 * x / hz / s }'
}
press space # the welcome screen; the calibration follows
sleep 3
press space # the instructions
press 1
xdotool type --delay 60 100
press Return
press space # the run begins
sleep 2
echo "zerath at 100 meteors/s on a ${SCREEN} screen, in the window as it opens: $(measure)"
press F11
sleep 2
echo "zerath at 100 meteors/s on a ${SCREEN} screen, full screen: $(measure)"
