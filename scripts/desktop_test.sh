#!/usr/bin/env bash
# zerath as a desktop starts and ends it: from its menu entry's own command
# in xterm, with an Enter typed into the terminal ahead of the file-name
# question; and with the X server killed under it (a log-out), in a run
# with an estimate and at the file-name question.  Each session has an Xvfb
# of its own, driven by real X key events (xdotool); the window's pictures
# are compared with the headless tool's as in scripts/window_test.sh.  Also
# --version and --save-options with the settings file.
#
#   scripts/desktop_test.sh [BUILD-DIR]      (default: build)
#
# Needs Xvfb, xdotool, xwd, xterm and python3 (scripts/setup.sh installs
# them).  Pictures and logs go to BUILD-DIR/desktop-test/.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BIN=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "desktop test: no build folder ${1:-build}"; exit 1; }
OUT=$BIN/desktop-test
FRAMES=$ROOT/tests/window/frames.py
source "$ROOT/tests/window/session.sh"
ENTRY=$ROOT/share/applications/zerath.desktop
PROMPT='Filename for storing/appending the test data: '

XVFB_PID=""
XTERM_PID=""
cleanup() {
  [[ -n $ZPID ]] && kill "$ZPID" 2>/dev/null
  [[ -n $XTERM_PID ]] && kill "$XTERM_PID" 2>/dev/null
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM

for tool in Xvfb xdotool xwd xterm python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
for b in zerath zerath-headless; do
  [[ -x $BIN/$b ]] || fail "$BIN/$b is not built"
done
rm -rf "$OUT" && mkdir -p "$OUT" || fail "cannot make $OUT"
cd "$OUT" || fail "cannot enter $OUT"
export XDG_DATA_HOME=$OUT/xdg-data XDG_STATE_HOME=$OUT/xdg-state XDG_CONFIG_HOME=$OUT/xdg-config
DEFAULT_RESULTS=$XDG_DATA_HOME/zerath/results.txt
SKY=30

# --- the program's own words, without a display ------------------------------------
echo "The version and the settings file"
version=$("$BIN/zerath" --version) || fail "zerath --version ended with status $?"
[[ $version =~ ^zerath\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "zerath --version printed: $version"
say "zerath --version: $version"
"$BIN/zerath" --save-options -s 4 >/dev/null 2>"$OUT/save-bad.stderr"
status=$?
((status == 2)) || fail "zerath --save-options -s 4 ended with status $status, not 2"
[[ ! -e $XDG_CONFIG_HOME/zerath/options ]] || fail "options that are not valid were saved"
said=$("$BIN/zerath" --save-options -nc -r 2.5) || fail "zerath --save-options -nc -r 2.5 failed"
[[ $said == "The options were saved in $XDG_CONFIG_HOME/zerath/options." ]] || fail "--save-options said: $said"
[[ $(cat "$XDG_CONFIG_HOME/zerath/options") == "-nc -r 2.5" ]] || fail "the settings file holds: $(cat "$XDG_CONFIG_HOME/zerath/options")"
say "--save-options refuses -s 4 (status 2) and keeps -nc -r 2.5"
# Every session below starts without options: -nc comes from the file (the
# pictures and the blocks are those of -nc).
"$BIN/zerath" --save-options -nc >/dev/null || fail "zerath --save-options -nc failed"

# --- the pictures the window must show, from the headless tool ---------------------
waits() { local k; for k in "$@"; do printf -- '--shot-at-wait\n%s:%s\n' "${k#*=}" "$OUT/${k%=*}.png"; done; }
mapfile -t shots < <(waits welcome=1 instructions=2 menu=3 test-start=4 estimate-empty=6 \
  estimate-typed=9 continue=10)
printf 'reference.txt\n' | "$BIN/zerath-headless" --timeout 120 --seed $SKY \
  --keys 'Space +1 Space +1 2 Space +3 Space "2.5" Enter Esc 0' "${shots[@]}" -- -nc \
  >"$OUT/reference.stdout" 2>"$OUT/reference.stderr" || fail "the headless tool failed: $(tail -n 3 "$OUT/reference.stderr")"
REFERENCE=$OUT/reference.txt

# --- helpers --------------------------------------------------------------------------
start_xvfb() {
  local fd number=""
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$OUT/$ZNAME.xvfb.log" 2>&1 &
  XVFB_PID=$!
  read -r -t 15 -u "$fd" number || fail "Xvfb did not start (see $OUT/$ZNAME.xvfb.log)"
  exec {fd}<&-
  export DISPLAY=:$number
  unset WAYLAND_DISPLAY
  say "Xvfb on $DISPLAY"
}
kill_xvfb() {
  kill -KILL "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  say "the X server was killed"
}
one_estimate() {
  await_picture welcome "$OUT/welcome.png"
  press space
  await_picture instructions "$OUT/instructions.png" 90
  press space
  await_picture menu "$OUT/menu.png"
  press 2
  await_picture test-start "$OUT/test-start.png"
  press space
  sleep 2
  press space
  await_picture estimate-empty "$OUT/estimate-empty.png"
  press 2 period 5
  await_picture estimate-typed "$OUT/estimate-typed.png"
  press Return
  await_picture continue "$OUT/continue.png"
}
no_journal_left() {
  ! compgen -G "$XDG_STATE_HOME/zerath/session-*.journal" >/dev/null ||
    fail "a journal is left: the next start would store the block a second time"
  say "no journal left"
}
# Waits (at most $2 s) until the file $1 holds the text $3.
await_text() {
  local file=$1 limit=$2 text=$3 deadline=$((SECONDS + $2))
  until grep -qF -- "$text" "$file" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "within $limit s, $file did not say: $text"
    sleep 0.2
  done
}
# The menu entry's own command in xterm, the terminal's output logged.
start_entry() {
  local command started
  command=$(sed -n 's/^Exec=//p' "$ENTRY")
  started=$(date +%s%N)
  # shellcheck disable=SC2086  # the entry's command is words
  env -u XDG_RUNTIME_DIR -u SDL_AUDIODRIVER PATH="$BIN:$PATH" ZERATH_SEED=$SKY \
    xterm -T terminal -l -lf "$OUT/$ZNAME.terminal" -e $command 2>"$OUT/$ZNAME.xterm.stderr" &
  XTERM_PID=$!
  ZPID=$XTERM_PID
  say "xterm -e $command"
  await_window "$started"
  TERMWIN=$(xdotool search --name '^terminal$' | head -n 1)
  [[ -n $TERMWIN ]] || fail "no xterm window"
}
# Keys typed into the terminal's window, then the zerath window focused again.
type_in_terminal() {
  xdotool windowfocus --sync "$TERMWIN" 2>/dev/null || xdotool windowfocus "$TERMWIN"
  xdotool key --delay 60 "$@"
}
focus_zerath() {
  timeout 5 xdotool windowfocus --sync "$ZWIN" >/dev/null 2>&1 || xdotool windowfocus "$ZWIN"
}
await_end() {
  local deadline=$((SECONDS + 20))
  while kill -0 "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "$2 did not end within 20 s"
    sleep 0.2
  done
}
# The session's zerath below the xterm.
zerath_under_xterm() { pgrep -P "$XTERM_PID" -x zerath | head -n 1; }

# --- the X server killed under a running session with an estimate --------------------
session x-killed "Session 1: the X server killed in a run, after an estimate"
start_xvfb
rm -f "$DEFAULT_RESULTS"
start_zerath $SKY
one_estimate
press space
sleep 1
kill_xvfb
deadline=$((SECONDS + 20))
while alive; do
  ((SECONDS < deadline)) || fail "zerath did not end within 20 s of the X server"
  sleep 0.2
done
wait "$ZPID"
status=$?
exec {ZIN_FD}>&-
ZPID=""
((status == 0)) || fail "zerath ended with status $status, not 0: $(cat "$OUT/$ZNAME.stderr")"
say "zerath ended with status 0"
grep -qxF "The results were appended to $DEFAULT_RESULTS." "$OUT/$ZNAME.stderr" ||
  fail "standard error does not say where the results went: $(cat "$OUT/$ZNAME.stderr")"
say "standard error: $(tr '\n' ' ' <"$OUT/$ZNAME.stderr")"
check_results "$DEFAULT_RESULTS" "$REFERENCE"
no_journal_left

# --- the menu entry's command, an Enter typed ahead -----------------------------------
session entry-type-ahead "Session 2: the menu entry's command in xterm, an Enter typed into the terminal ahead"
start_xvfb
rm -f "$DEFAULT_RESULTS" "$OUT/typed.txt"
start_entry
# The Enter waits in the terminal while the window has the keys.
type_in_terminal Return
focus_zerath
one_estimate
press Escape
await_picture menu-again "$OUT/menu.png"
press 0
await_text "$OUT/$ZNAME.terminal" 20 "$PROMPT"
# Had the Enter answered, the block would be stored by now and the terminal
# waiting for a key; only the name typed after the question answers it.
type_in_terminal t y p e d period t x t Return
await_text "$OUT/$ZNAME.terminal" 20 "The results were appended to typed.txt."
check_results "$OUT/typed.txt" "$REFERENCE"
[[ ! -e $DEFAULT_RESULTS ]] || fail "the Enter typed ahead answered the question"
await_text "$OUT/$ZNAME.terminal" 20 "Press a key to close this window."
sleep 1
kill -0 "$XTERM_PID" 2>/dev/null || fail "the terminal closed without waiting for a key"
say "the terminal stays open, showing where the results went"
type_in_terminal space
await_end "$XTERM_PID" "the terminal after a key"
XTERM_PID="" ZPID=""
say "a key closed it"
no_journal_left
kill_xvfb

# --- an empty answer ---------------------------------------------------------------
session entry-empty "Session 3: the menu entry's command, Enter at the question"
start_xvfb
rm -f "$DEFAULT_RESULTS"
start_entry
one_estimate
press Escape
await_picture menu-again "$OUT/menu.png"
press 0
await_text "$OUT/$ZNAME.terminal" 20 "$PROMPT"
type_in_terminal Return
await_text "$OUT/$ZNAME.terminal" 20 "The results were appended to $DEFAULT_RESULTS."
check_results "$DEFAULT_RESULTS" "$REFERENCE"
grep -q 'simulated | estimated | rel. error' "$OUT/$ZNAME.terminal" || fail "the block was not shown in the terminal"
say "the block shown in the terminal and kept in the default results file"
await_text "$OUT/$ZNAME.terminal" 20 "Press a key to close this window."
type_in_terminal space
await_end "$XTERM_PID" "the terminal after a key"
XTERM_PID="" ZPID=""
no_journal_left
kill_xvfb

# --- the X server killed at the file-name question ---------------------------------------
session x-killed-at-question "Session 4: the X server killed while the terminal asks for the file name"
start_xvfb
rm -f "$DEFAULT_RESULTS"
start_entry
one_estimate
press Escape
await_picture menu-again "$OUT/menu.png"
press 0
await_text "$OUT/$ZNAME.terminal" 20 "$PROMPT"
zpid=$(zerath_under_xterm)
[[ -n $zpid ]] || fail "no zerath below the xterm"
kill_xvfb
# The terminal goes with the display: a hang-up for zerath.
await_end "$XTERM_PID" "the xterm without its display"
await_end "$zpid" "zerath without its terminal"
XTERM_PID="" ZPID=""
check_results "$DEFAULT_RESULTS" "$REFERENCE"
no_journal_left
ZNAME=""

echo "desktop test passed"
