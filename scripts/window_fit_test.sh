#!/usr/bin/env bash
# The zerath window on a desktop: under a virtual X display (Xvfb) with a
# window manager (openbox) that puts a frame around it, and on one screen a
# panel that reserves the bottom of it.  The window, frame included, must
# lie inside the usable area, at the largest whole scale that fits there;
# the window, moved and resized to fit, shows its picture whole; and it
# carries the program's icon.
#
#   scripts/window_fit_test.sh [BUILD-DIR]      (default: build)
#
# Needs Xvfb, openbox, xdotool, xprop and xwininfo (x11-utils), xwd,
# python3 and g++ with the X11 headers (scripts/setup.sh installs them).  Logs go to
# BUILD-DIR/window-fit-test/.
source "$(dirname "$0")/../tests/window/preamble.sh" window-fit-test "$@"
CASE=setup

XVFB_PID="" WM_PID="" PANEL_PID="" ZPID="" PANEL_FD=""
stop_desktop() {
  local pid
  [[ -n $PANEL_FD ]] && exec {PANEL_FD}>&-
  for pid in "$ZPID" "$PANEL_PID" "$WM_PID" "$XVFB_PID"; do
    [[ -n $pid ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  XVFB_PID="" WM_PID="" PANEL_PID="" ZPID="" PANEL_FD=""
}
trap stop_desktop EXIT

say() { printf '  %s\n' "$*"; }
fail() {
  printf '\nwindow fit test FAILED on %s: %s\nlogs are in %s\n' "$CASE" "$*" "$OUT"
  exit 1
}

# waits_for SECONDS WHAT COMMAND...: runs COMMAND until it succeeds.
waits_for() {
  local limit=$1 what=$2 deadline
  shift 2
  deadline=$((SECONDS + limit))
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what did not happen within $limit s"
    sleep 0.1
  done
}

needs Xvfb openbox xdotool xprop xwininfo xwd python3 g++
g++ -std=c++20 -Wall -Wextra -Werror -O1 "$ROOT/tests/window/panel.cpp" -o "$OUT/panel" -lX11 ||
  fail "cannot build the panel (libx11-dev missing?)"
# The welcome screen the window must show, from the headless tool.
"$BIN/zerath-headless" --timeout 60 --seed 1 --keys '+1' --shot-at-wait "1:$OUT/welcome.png" \
  >"$OUT/headless.stdout" 2>"$OUT/headless.stderr" || fail "the headless tool's welcome screen: status $?"

# The window shows the welcome screen whole at its scale.
shows_welcome() {
  xwd -silent -id "$ZWIN" >"$OUT/$CASE.xwd" 2>/dev/null &&
    python3 "$ROOT/tests/window/frames.py" compare "$OUT/$CASE.xwd" "$OUT/welcome.png" \
      --diff "$OUT/$CASE.diff.png" >"$OUT/$CASE.compare" 2>&1
}

# The numbers of a CARDINAL property, separated by blanks.
# cardinals WHERE... ATOM (WHERE: -root, or -id WINDOW)
cardinals() {
  local atom=${!#}
  xprop "${@:1:$#-1}" -notype -f "$atom" 32c ' $0+\n' "$atom" | sed 's/^[^ ]* //; s/,//g'
}
window_manager_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
usable_height_is() { [[ $(cardinals -root _NET_WORKAREA | awk '{ print $4 }') == "$1" ]]; }
framed() { [[ $(cardinals -id "$ZWIN" _NET_FRAME_EXTENTS 2>/dev/null | wc -w) == 4 ]]; }

# The window's inside as X sees it: x y width height.
geometry() {
  xwininfo -id "$ZWIN" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}
# The window keeps one place and size for a second: it has been fitted to
# its frame (which takes a moment, since the frame comes after the window).
settled() {
  local before
  before=$(geometry)
  sleep 1
  [[ $(geometry) == "$before" ]]
}

# desktop CASE WIDTH HEIGHT PANEL-HEIGHT SCALE: the window on a WIDTH x
# HEIGHT screen with a panel of PANEL-HEIGHT pixels (0: none) must open at
# SCALE, the largest that fits with its frame.
desktop() {
  CASE=$1
  local width=$2 height=$3 panel=$4 want=$5
  echo "$CASE: a ${width}x$height screen with openbox$( ((panel)) && echo " and a panel of $panel pixels")"
  start_xvfb_display "${width}x$height" "$OUT/$CASE.xvfb.log"
  openbox --sm-disable >"$OUT/$CASE.openbox.log" 2>&1 &
  WM_PID=$!
  waits_for 15 "openbox's start" window_manager_runs
  if ((panel)); then
    exec {PANEL_FD}> >(exec "$OUT/panel" "$panel" >"$OUT/$CASE.panel.log" 2>&1)
    PANEL_PID=$!
  fi
  # openbox sets the usable area a moment after it announces itself, and
  # again once the panel's reservation reaches it.
  waits_for 15 "the desktop's usable area$( ((panel)) && echo " less the panel")" \
    usable_height_is $((height - panel))
  read -r ux uy uw uh < <(cardinals -root _NET_WORKAREA | awk '{ print $1, $2, $3, $4 }')
  say "usable area ${uw}x$uh at $ux,$uy"

  "${AS_STARTED_BY_DESKTOP[@]}" -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY ZERATH_SEED=1 "$BIN/zerath" </dev/null >"$OUT/$CASE.stdout" 2>"$OUT/$CASE.stderr" &
  ZPID=$!
  ZWIN=""
  find_window() { ZWIN=$(xdotool search --onlyvisible --name '^zerath$' 2>/dev/null | head -n 1); [[ -n $ZWIN ]]; }
  waits_for 20 "the zerath window's appearance" find_window
  waits_for 15 "the window manager's frame" framed
  waits_for 15 "the window's last place and size" settled

  local x y w h left right top bottom
  read -r x y w h < <(geometry)
  read -r left right top bottom < <(cardinals -id "$ZWIN" _NET_FRAME_EXTENTS)
  say "window ${w}x$h at $x,$y; frame: left $left, right $right, top $top, bottom $bottom"
  ((x - left >= ux && y - top >= uy && x + w + right <= ux + uw && y + h + bottom <= uy + uh)) ||
    fail "the framed window ($((x - left)),$((y - top)) to $((x + w + right)),$((y + h + bottom))) does not lie inside the usable area"
  ((w % 640 == 0 && h == w / 640 * 480)) || fail "the window ${w}x$h is not a whole multiple of 640x480"
  local scale=$((w / 640))
  ((640 * (scale + 1) + left + right > uw || 480 * (scale + 1) + top + bottom > uh)) ||
    fail "scale $scale is not the largest that fits"
  ((scale == want)) || fail "scale $scale, not $want"
  say "scale $scale, the largest whose framed window fits the usable area"

  # The picture.  xwd reads a window another way (and writes a dump that
  # frames.py does not read) while windows of other visuals are on the
  # screen, as the panel's is, so the panel goes first; the window stays.
  if ((panel)); then
    kill "$PANEL_PID" && wait "$PANEL_PID"
    exec {PANEL_FD}>&-
    PANEL_FD="" PANEL_PID=""
  fi
  waits_for 10 "the welcome screen in the fitted window (see $OUT/$CASE.compare)" shows_welcome
  say "the window shows the welcome screen: $(cat "$OUT/$CASE.compare")"

  # The icon: _NET_WM_ICON is width, height, then ARGB pixels row by row.
  local icon
  read -r -a icon < <(cardinals -id "$ZWIN" _NET_WM_ICON)
  ((${#icon[@]} >= 2)) || fail "the window has no icon"
  local iw=${icon[0]} ih=${icon[1]}
  ((iw >= 16 && ih == iw && ${#icon[@]} == 2 + iw * ih)) || fail "the window's icon is not a square picture: ${icon[*]:0:2}"
  alpha() { echo $(( (icon[2 + $2 * iw + $1] >> 24) & 255 )); }
  for corner in "0 0" "$((iw - 1)) 0" "0 $((ih - 1))" "$((iw - 1)) $((ih - 1))"; do
    (($(alpha $corner) == 0)) || fail "the icon's corner $corner is not transparent"
  done
  (($(alpha $((iw / 2)) $((ih / 2))) == 255)) || fail "the icon's centre is not opaque"
  say "the window's icon: ${iw}x$ih, transparent corners, opaque centre"
  [[ -s $OUT/$CASE.stderr ]] && fail "zerath wrote on standard error: $(head -n 5 "$OUT/$CASE.stderr")"
  stop_desktop
}

echo "Window fit test"
# 2x (1280x960) fills this screen without its frame: only 1x fits with it.
desktop tight-screen 1280 960 0 1
# 2x fits the usable area without the frame, and covers the panel.
desktop panel-screen 1280 1024 32 1
# 2x fits between the frame and the panel, but not when centred on the
# whole screen.
desktop wide-screen 1920 1080 64 2
echo "window fit test passed"
