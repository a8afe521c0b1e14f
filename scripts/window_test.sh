#!/usr/bin/env bash
# The real zerath window, used as a person uses it: under a virtual X display
# (Xvfb), driven by real X key events (xdotool), its pictures taken from the
# X server (xwd) and compared pixel for pixel with the headless tool's PNGs
# of the same moments with the same seed.
#
#   scripts/window_test.sh [BUILD-DIR]      (default: build)
#
# Needs Xvfb, xdotool, xwd, python3 and g++ with the X11 headers
# (scripts/setup.sh installs them).  Pictures and logs go to
# BUILD-DIR/window-test/.  ZERATH_WINDOW_RUN_SECONDS (default 10) is the
# length of the training run whose simulated time is compared with real time.
source "$(dirname "$0")/../tests/window/preamble.sh" window-test "$@"
FRAMES=$ROOT/tests/window/frames.py
SEND_CLOSE=$OUT/send_close
IN_TERMINAL=$ROOT/tests/window/in_terminal.py
RUN_SECONDS=${ZERATH_WINDOW_RUN_SECONDS:-10}
source "$ROOT/tests/window/session.sh"

XVFB_PID=""
cleanup() {
  [[ -n $ZPID ]] && kill "$ZPID" 2>/dev/null
  [[ -n $XVFB_PID ]] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
trap 'fail "interrupted"' INT TERM

needs Xvfb xdotool xwd python3 g++
# The default results file and the journals of every program run here.
export XDG_DATA_HOME=$OUT/xdg-data XDG_STATE_HOME=$OUT/xdg-state
DEFAULT_RESULTS=$XDG_DATA_HOME/zerath/results.txt
g++ -std=c++20 -Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Werror -O1 "$ROOT/tests/window/send_close.cpp" -o "$SEND_CLOSE" -lX11 ||
  fail "cannot build send_close (libx11-dev missing?)"

# --- no display at all: the program's own two lines, and nothing from the libraries --
echo "Session 0: no display"
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER "$BIN/zerath" </dev/null \
  >"$OUT/no-display.stdout" 2>"$OUT/no-display.stderr"
status=$?
((status == 1)) || fail "without a display zerath ended with status $status, not 1"
[[ $(sed -n 1p "$OUT/no-display.stdout") == "Cannot initialize correct graphics mode! Sorry..." ]] ||
  fail "without a display zerath said: $(head -n 2 "$OUT/no-display.stdout")"
[[ $(sed -n 2p "$OUT/no-display.stdout") == "("*")" ]] || fail "without a display zerath gave no reason"
[[ -s $OUT/no-display.stderr ]] && fail "without a display zerath wrote on standard error: $(head -n 3 "$OUT/no-display.stderr")"
say "status 1, \"Cannot initialize correct graphics mode! Sorry...\" and $(sed -n 2p "$OUT/no-display.stdout")"

# --- the virtual display ---------------------------------------------------------
start_xvfb_display 1280x1024 "$OUT/xvfb.log"
echo "window test on display $DISPLAY"

# --- the pictures the window must show, from the headless tool ---------------------
# headless NAME SEED KEYS [tool options] -- zerath options; the file name
# answer is "NAME.results" on its console.
headless() {
  local name=$1 seed=$2 keys=$3
  shift 3
  (cd "$OUT" && printf '%s\n' "$name.results" |
    "$BIN/zerath-headless" --timeout 120 --seed "$seed" --keys "$keys" "$@" \
      >"$name.stdout" 2>"$name.stderr") || fail "headless $name: status $? ($(tail -n 3 "$OUT/$name.stderr"))"
}
waits() { local k; for k in "$@"; do printf -- '--shot-at-wait\n%s:%s\n' "${k#*=}" "$OUT/${k%=*}.png"; done; }

# Seed 30 with -nc: the first object of a training run at 0.1/s is created
# at tick 933, so from tick 1 to 900 the run shows the star field alone.
SKY=30
mapfile -t shots < <(waits welcome=1 instructions=2 menu=3 rate-empty=4 rate-typed=7 \
  press-to-start=8 test-start=13 estimate-empty=15 estimate-typed=16 continue-or-quit=17 menu-again=18)
headless main $SKY 'Space +1 Space +1 1 "0.1" Enter Space +5 Space "0" Enter 2 Space +5 Space "5" Enter Esc 0' \
  "${shots[@]}" --shot-at-tick "1:200:$OUT/training-run.png" -- -nc

# --- session: welcome screen, calibration, a training run, a single test, quit --------
session main "Session 1: the whole road of a single test, and quitting with menu key 0"
start_zerath $SKY -nc
await_picture welcome "$OUT/welcome.png"
press space
calibration_start=$SECONDS
await_picture instructions "$OUT/instructions.png" 90
say "the calibration took about $((SECONDS - calibration_start)) s"
press space
await_picture menu "$OUT/menu.png"
press 1
await_picture rate-prompt "$OUT/rate-empty.png"
type_text 0.1
await_picture rate-typed "$OUT/rate-typed.png"
press Return
await_picture press-to-start "$OUT/press-to-start.png"
press space
await_picture training-run "$OUT/training-run.png" 5
sleep 2
await_picture training-run-2s-later "$OUT/training-run.png" 1
press space
await_picture rate-prompt-again "$OUT/rate-empty.png"
type_text 0
press Return
await_picture menu-after-training "$OUT/menu.png"
press 2
await_picture test-start "$OUT/test-start.png"
press space
sleep 3
shows_none_of single-test-run "$OUT/test-start.png" "$OUT/estimate-empty.png"
press space
await_picture estimate-prompt "$OUT/estimate-empty.png"
type_text 5
await_picture estimate-typed "$OUT/estimate-typed.png"
press Return
await_picture continue-or-quit "$OUT/continue-or-quit.png"
press Escape
await_picture menu-after-test "$OUT/menu-again.png"
press 0
answer_file_name "$OUT/main.window.results"
expect_exit 0
check_results "$OUT/main.window.results"
grep -q '|    5.0    |' "$OUT/main.window.results" || fail "the estimate 5.0 is not in the results"

# --- session: the window closed at the welcome screen ------------------------------
session close-welcome "Session 2: closing the window at the welcome screen"
start_zerath 1
await_picture welcome "$OUT/welcome.png"
close_window
expect_exit 0
asked_no_file_name

# --- session: an extended key at the welcome screen, one estimate, window closed in a run
headless closed $SKY 'F1 +1 Space +1 2 F1 +3 Space "5" Enter Space +3' -- -nc
session closed "Session 3: F1 for 'any key', one estimate, the window closed during the next test's run"
start_zerath $SKY -nc
await_picture welcome "$OUT/welcome.png"
press F1
# The scan code of F1 must not stay behind and dismiss the instructions.
await_picture instructions "$OUT/instructions.png" 90
holds_picture instructions-stay "$OUT/instructions.png" 1
press space
await_picture menu "$OUT/menu.png"
press 2
await_picture test-start "$OUT/test-start.png"
press F1
sleep 3
shows_none_of single-test-run "$OUT/test-start.png" "$OUT/estimate-empty.png"
press space
await_picture estimate-prompt "$OUT/estimate-empty.png"
type_text 5
press Return
await_picture continue-or-quit "$OUT/continue-or-quit.png"
press space
sleep 2
shows_none_of next-test-run "$OUT/continue-or-quit.png" "$OUT/estimate-empty.png"
close_window
answer_file_name "$OUT/closed.window.results"
expect_exit 0
check_results "$OUT/closed.window.results" "$OUT/closed.results"

# --- session: keys as a person presses them ----------------------------------------
KEYS=7
mapfile -t shots < <(waits keys-menu=3 keys-rate-empty=4 keys-rate-full=9 keys-press-to-start=16)
headless keys $KEYS 'Space +1 Space +1 1 "7777777" Enter "0.1" Enter F1 +60 Space' "${shots[@]}" \
  --shot-at-tick "1:1234:$OUT/clock-1.png" --shot-at-tick "1:5678:$OUT/clock-2.png" \
  --shot-at-tick "1:9:$OUT/clock-3.png" -- -s 1
CLOCK_GLYPHS=("$OUT/clock-1.png" 00:12:34 "$OUT/clock-2.png" 00:56:78 "$OUT/clock-3.png" 00:00:09)
session keys "Session 4: keys during the calibration, function keys, key repeat, real time, closing at a prompt"
start_zerath $KEYS -s 1
await_picture welcome "$OUT/welcome.png"
# The second key comes 20 ms after the first, while the calibration goes on
# (4000 ticks: about 0.13 s under Xvfb, where the window is cheap to draw).
alive || fail "zerath ended before the calibration"
xdotool key --delay 20 space space
# The key pressed while calibrating dismisses the instructions by itself.
await_picture menu-by-buffered-key "$OUT/keys-menu.png" 90
press F1 F5 F12 Up Down Home End Next Prior Insert Delete Escape a
holds_picture menu-after-function-keys "$OUT/keys-menu.png" 1
press 1
await_picture rate-prompt "$OUT/keys-rate-empty.png"
press F1 F10 Up Left Right Escape a minus KP_Home
holds_picture rate-after-function-keys "$OUT/keys-rate-empty.png" 1
# Held down, a digit repeats; the field takes five characters.
xdotool keydown 7
sleep 1.5
xdotool keyup 7
await_picture rate-after-key-repeat "$OUT/keys-rate-full.png" 5
press Return
await_picture rate-refused "$OUT/keys-rate-empty.png"
type_text 0.1
press Return
await_picture press-to-start "$OUT/keys-press-to-start.png"
press F1
sleep 1
clock0=$(read_clock)
real0=$(date +%s%N)
cpu0=$(cpu_ticks)
say "training run started by F1: the clock reads $clock0 hundredths"
sleep "$RUN_SECONDS"
clock1=$(read_clock)
real1=$(date +%s%N)
cpu1=$(cpu_ticks)
python3 -c "
import os
sim = ($clock1 - $clock0) / 100; real = ($real1 - $real0) / 1e9
cpu = ($cpu1 - $cpu0) / os.sysconf('SC_CLK_TCK')
print(f'  real time: {sim:.2f} simulated s in {real:.2f} real s ({100 * sim / real:.1f} %);'
      f' zerath used {100 * cpu / real:.0f} % of a CPU')"
((clock1 > clock0)) || fail "the run did not go on after F1 started it"
check_memory 40960
# Hidden (unmapped, as a minimised window is: with no window manager here a
# minimise request would go unanswered), the run pauses; shown again it goes
# on after a key, and the hidden time is no part of it.
clock_hidden=$(read_clock)
xdotool windowunmap "$ZWIN"
sleep 4
xdotool windowmap "$ZWIN"
sleep 1
clock_shown=$(read_clock)
((clock_shown - clock_hidden < 50)) ||
  fail "the clock ran on while the window was hidden: $clock_hidden then $clock_shown hundredths"
press space
sleep 2
clock_resumed=$(read_clock)
((clock_resumed - clock_shown >= 150 && clock_resumed - clock_shown <= 260)) ||
  fail "after the pause the clock went from $clock_shown to $clock_resumed hundredths in 2 s"
say "hidden 4 s: the clock stood at $clock_shown; 2 s after a key it read $clock_resumed"
press space
await_picture rate-prompt-after-run "$OUT/keys-rate-empty.png"
close_window
expect_exit 0
asked_no_file_name

# --- session: the window closed right after the calibration began -------------------
session close-calibrating "Session 5: closing the window while it calibrates"
start_zerath 1
await_picture welcome "$OUT/welcome.png"
press space
close_window
expect_exit 0
asked_no_file_name

# --- every state of the main loop ended by a close request ---------------------------
# The end of a key script is the same quit request as a closed window.
echo "Session 6: a quit request in every state (headless tool)"
START='Space +1 Space +1'
ONE_TEST="$START 2 Space +2 Space \"5\" Enter"
ends=(
  "welcome||no"
  "instructions|Space|no"
  "menu|$START|no"
  "training prompt|$START 1|no"
  "training run|$START 1 \"1\" Enter Space +2|no"
  "single test start|$START 2|no"
  "single test run|$START 2 Space +2|no"
  "single test estimate|$START 2 Space +2 Space|no"
  "after an estimate|$ONE_TEST|yes"
  "next single test run|$ONE_TEST Space +2|yes"
  "menu with results|$ONE_TEST Esc|yes"
  "continuous set-up|$ONE_TEST Esc 3|yes"
  "continuous run|$ONE_TEST Esc 3 \"1\" Enter Space +5|yes"
  "continuous estimates|$START 3 \"1\" Enter Space +70|no"
  "continuous estimates with results|$ONE_TEST Esc 3 \"1\" Enter Space +70|yes"
)
n=0
for e in "${ends[@]}"; do
  IFS='|' read -r state keys results <<<"$e"
  n=$((n + 1))
  ZNAME="quit-$n"
  rm -f "$OUT/$ZNAME.results"
  headless "$ZNAME" 11 "$keys" --trace "$OUT/$ZNAME.trace" -- -nc
  tail -n 1 "$OUT/$ZNAME.trace" | grep -q '"how":"quit_request","status":0' ||
    fail "$state: the program did not end by the quit request: $(tail -n 1 "$OUT/$ZNAME.trace")"
  if [[ $results == yes ]]; then
    check_results "$OUT/$ZNAME.results" >/dev/null
    grep -q '|    5.0    |' "$OUT/$ZNAME.results" || fail "$state: the estimate is not saved"
  else
    [[ ! -e $OUT/$ZNAME.results ]] && ! grep -q Filename "$OUT/$ZNAME.stdout" ||
      fail "$state: a results file without a complete estimate"
  fi
  say "$state: status 0, $([[ $results == yes ]] && echo "the estimate saved" || echo "nothing to save")"
done
ZNAME=""

# --- endings where nobody can answer: the terminal closed, SIGTERM, SIGKILL -----------
# One single test from the welcome screen to "continue or quit", its
# estimate typed with the keys given; the pictures are the headless tool's.
mapfile -t shots < <(waits ending-test-start=4 ending-estimate-empty=6 ending-estimate-typed=9 ending-continue=10)
headless ending $SKY 'Space +1 Space +1 2 Space +3 Space "2.5" Enter Esc 0' "${shots[@]}" -- -nc
one_estimate() {
  await_picture welcome "$OUT/welcome.png"
  press space
  await_picture instructions "$OUT/instructions.png" 90
  press space
  await_picture menu "$OUT/menu.png"
  press 2
  await_picture test-start "$OUT/ending-test-start.png"
  press space
  sleep 2
  press space
  await_picture estimate-prompt "$OUT/ending-estimate-empty.png"
  press "$@"
  await_picture estimate-typed "$OUT/ending-estimate-typed.png"
  press Return
  await_picture continue-or-quit "$OUT/ending-continue.png"
}
not_asked() {
  ! grep -q 'Filename' "$OUT/$ZNAME.stdout" || fail "a file name was asked for with nobody to answer"
  say "no file name asked for"
}

session terminal-closed "Session 7: 2,5 typed with the keypad of a German keyboard, then the terminal closed"
rm -f "$DEFAULT_RESULTS"
start_zerath_in_terminal $SKY -nc
# The keypad's decimal key of the German layout is KP_Separator, a comma.
# Where the X server takes the layout, xdotool presses that key itself;
# where it keeps its own keymap (Debian 12's Xvfb ignores setxkbmap), xdotool
# gives a spare key the same keysym.  Either way the window receives the
# keypad's comma.
setxkbmap de 2>/dev/null || say "(setxkbmap de failed: the comma comes from xdotool's spare key)"
one_estimate 2 KP_Separator 5
setxkbmap us 2>/dev/null
hang_up_terminal
expect_exit 0
not_asked
check_results "$DEFAULT_RESULTS" "$OUT/ending.results"

session sigterm "Session 8: SIGTERM with the window open (a log-out)"
rm -f "$DEFAULT_RESULTS"
start_zerath $SKY -nc
one_estimate 2 period 5
kill -TERM "$ZPID"
expect_exit 0
not_asked
grep -qF "The results were appended to $DEFAULT_RESULTS." "$OUT/$ZNAME.stdout" ||
  fail "zerath did not say where the results went"
check_results "$DEFAULT_RESULTS" "$OUT/ending.results"

session sigkill "Session 9: SIGKILL after an estimate, then a new start"
rm -f "$DEFAULT_RESULTS"
start_zerath $SKY -nc
one_estimate 2 period 5
kill -KILL "$ZPID"
expect_exit 137
[[ ! -e $DEFAULT_RESULTS ]] || fail "a killed zerath wrote the default results file"
session sigkill-next "Session 9, the next start: the journal of the killed session is stored"
start_zerath 1
await_picture welcome "$OUT/welcome.png"
grep -qF "The results of an earlier session that did not end normally were appended to $DEFAULT_RESULTS." \
  "$OUT/$ZNAME.stdout" || fail "the new start did not say that it stored the earlier results"
say "the console said where the earlier results went"
close_window
expect_exit 0
check_results "$DEFAULT_RESULTS" "$OUT/ending.results"
ZNAME=""

echo "window test passed"
