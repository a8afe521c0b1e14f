# Helpers of scripts/window_test.sh: one zerath window under the virtual X
# display, driven by real X key events, its pictures taken from the X server.
# Sourced after tests/window/preamble.sh; expects BIN (the build folder), OUT (the work folder), FRAMES
# (frames.py), SEND_CLOSE (the compiled send_close), IN_TERMINAL
# (in_terminal.py) and DISPLAY.

ZPID=""        # the zerath of the current session
ZWIN=""        # its window
ZNAME=""       # the session's name: the prefix of its files in $OUT
ZIN_FD=""      # the write end of its standard input

say() { printf '  %s\n' "$*"; }

fail() {
  printf '\nwindow test FAILED in session %s: %s\n' "${ZNAME:-setup}" "$*"
  if [[ -n $ZNAME ]]; then
    for f in "$OUT/$ZNAME".stdout "$OUT/$ZNAME".stderr; do
      [[ -s $f ]] && { printf -- '--- %s:\n' "$f"; tail -n 20 "$f"; }
    done
  fi
  printf 'pictures and logs are in %s\n' "$OUT"
  exit 1
}

# Starts zerath with ZERATH_SEED=$1 and the options after it; its standard
# input is a FIFO that this shell holds open, like a terminal nobody types on.
# It runs as on a machine without a sound card or a desktop session: the
# sound library finds no device, and there is no runtime folder for Wayland.
start_zerath() {
  local seed=$1 started
  shift
  mkfifo "$OUT/$ZNAME.stdin"
  started=$(date +%s%N)
  # Every wait below has its limit, and the exit trap ends this process.
  "${AS_STARTED_BY_DESKTOP[@]}" -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY -u SDL_AUDIODRIVER ZERATH_SEED="$seed" \
    "$BIN/zerath" "$@" <"$OUT/$ZNAME.stdin" >"$OUT/$ZNAME.stdout" 2>"$OUT/$ZNAME.stderr" &
  ZPID=$!
  exec {ZIN_FD}>"$OUT/$ZNAME.stdin"
  await_window "$started"
}

# The same with zerath on a terminal of its own (tests/window/in_terminal.py),
# as a desktop's menu entry starts it: what it writes there goes to
# $OUT/$ZNAME.stdout, and hang_up_terminal closes the terminal.
start_zerath_in_terminal() {
  local seed=$1 started
  shift
  mkfifo "$OUT/$ZNAME.terminal"
  started=$(date +%s%N)
  env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY -u SDL_AUDIODRIVER ZERATH_SEED="$seed" \
    python3 "$IN_TERMINAL" "$OUT/$ZNAME.stdout" -- "$BIN/zerath" "$@" \
    <"$OUT/$ZNAME.terminal" >/dev/null 2>"$OUT/$ZNAME.stderr" &
  ZPID=$!
  exec {ZIN_FD}>"$OUT/$ZNAME.terminal"
  await_window "$started"
}

hang_up_terminal() {
  alive || fail "zerath ended before its terminal was closed"
  printf 'hangup\n' >&"$ZIN_FD"
  say "the terminal was closed"
}

# Waits for the window of the zerath just started (at $1, in ns) and focuses it.
await_window() {
  local started=$1 deadline=$((SECONDS + 20))
  ZWIN=""
  until [[ -n $ZWIN ]] || ((SECONDS >= deadline)); do
    ZWIN=$(xdotool search --onlyvisible --name '^zerath$' 2>/dev/null | head -n 1)
    [[ -n $ZWIN ]] || sleep 0.02
  done
  [[ -n $ZWIN ]] || fail "the zerath window did not appear within 20 s"
  say "the window appeared $(( ($(date +%s%N) - started) / 1000000 )) ms after the start"
  timeout 5 xdotool windowfocus --sync "$ZWIN" >/dev/null 2>&1 || xdotool windowfocus "$ZWIN"
}

session() {
  ZNAME=$1
  printf '%s\n' "$2"
}

alive() { kill -0 "$ZPID" 2>/dev/null; }

# Real key events (XTEST), to the focused window.
press() {
  alive || fail "zerath ended before the keys '$*'"
  xdotool key --delay 60 "$@"
}
type_text() {
  alive || fail "zerath ended before typing '$1'"
  xdotool type --delay 60 "$1"
}

# The window as the X server shows it.
shot() { xwd -silent -id "$ZWIN" >"$OUT/$1.xwd" 2>/dev/null; }

# Waits (at most $3 seconds, default 20) until the window shows exactly the
# picture $2 (a headless PNG); $1 names the moment for the files and the
# message.
await_picture() {
  local what=$1 png=$2 limit=${3:-20} result=""
  local deadline=$((SECONDS + limit))
  while :; do
    alive || fail "zerath ended while waiting for: $what"
    if shot "$ZNAME-$what"; then
      result=$(python3 "$FRAMES" compare "$OUT/$ZNAME-$what.xwd" "$png" \
        --diff "$OUT/$ZNAME-$what.diff.png" 2>&1) && { say "$what: $result"; return 0; }
    fi
    ((SECONDS < deadline)) || break
    sleep 0.3
  done
  python3 "$FRAMES" topng "$OUT/$ZNAME-$what.xwd" "$OUT/$ZNAME-$what.png" >/dev/null 2>&1
  fail "$what: the window did not show $(basename "$png") within $limit s: $result" \
    "(window: $ZNAME-$what.png, difference: $ZNAME-$what.diff.png)"
}

# The window shows the picture now, and still after $3 seconds.
holds_picture() {
  await_picture "$1" "$2" 5
  sleep "${3:-1}"
  await_picture "$1-later" "$2" 1
}

# The window shows none of the given pictures.
shows_none_of() {
  shot "$ZNAME-$1" || fail "$1: no picture of the window"
  showed_none_of "$@"
}

# The same for a picture taken before by `shot`.
showed_none_of() {
  local what=$1 png
  shift
  for png in "$@"; do
    if python3 "$FRAMES" compare "$OUT/$ZNAME-$what.xwd" "$png" >/dev/null 2>&1; then
      fail "$what: the window shows $(basename "$png")"
    fi
  done
  say "$what: neither of $(for p in "$@"; do basename "$p"; done | paste -sd' ')"
}

# The simulated clock of the window, in hundredths of a second.
read_clock() {
  shot "$ZNAME-clock" || fail "no picture of the window for the clock"
  python3 "$FRAMES" clock "$OUT/$ZNAME-clock.xwd" "${CLOCK_GLYPHS[@]}" ||
    fail "the clock of the window could not be read"
}

# Processor time used so far by zerath, in clock ticks (user + system; the
# name in the second field has no blanks).
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$ZPID/stat" 2>/dev/null || echo 0
}

close_window() {
  alive || fail "zerath ended before its window was closed"
  "$SEND_CLOSE" "$ZWIN" || fail "the window takes no close request"
}

# Waits until the graphics are closed and zerath asks for the results file
# on its console, then types the name there.
answer_file_name() {
  local name=$1 deadline=$((SECONDS + 15))
  until grep -q 'Filename for storing/appending the test data: ' "$OUT/$ZNAME.stdout"; do
    alive || fail "zerath ended without asking for the results file"
    ((SECONDS < deadline)) || fail "zerath did not ask for the results file within 15 s"
    sleep 0.2
  done
  if xdotool search --onlyvisible --name '^zerath$' >/dev/null 2>&1; then
    fail "the file name is asked for while the window is still open"
  fi
  printf '%s\n' "$name" >&"$ZIN_FD"
  say "results file name typed on the console: $name"
}

# Waits for zerath to end; the exit status must be $1.
expect_exit() {
  local want=$1 deadline=$((SECONDS + 20)) status
  while alive; do
    ((SECONDS < deadline)) || fail "zerath did not end within 20 s"
    sleep 0.2
  done
  wait "$ZPID" 2>/dev/null
  status=$?
  exec {ZIN_FD}>&-
  ZPID=""
  [[ $status == "$want" ]] || fail "zerath ended with status $status, not $want"
  say "zerath ended with status $status"
  # The program writes its own texts on standard output; the libraries
  # under it must not have said anything on the user's console either.
  [[ -s $OUT/$ZNAME.stderr ]] && fail "zerath wrote on standard error: $(head -n 5 "$OUT/$ZNAME.stderr")"
  say "nothing on standard error"
}

# The window's memory with a run going: its peak resident size at most
# $1 kB, and no OpenGL mapped (it draws through the window's own surface).
check_memory() {
  local limit=$1 peak gl
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$ZPID/status" 2>/dev/null)
  [[ -n $peak ]] || fail "no memory figures for zerath"
  gl=$(grep -oE '[^/ ]*lib(GL|GLX|EGL|LLVM)[^/ ]*\.so[^/ ]*' "/proc/$ZPID/maps" | sort -u | paste -sd' ')
  [[ -z $gl ]] || fail "zerath maps OpenGL: $gl"
  ((peak <= limit)) || fail "zerath's peak resident memory is $peak kB, more than $limit kB"
  say "peak resident memory $peak kB (at most $limit kB), no OpenGL mapped"
}

asked_no_file_name() {
  if grep -q 'Filename' "$OUT/$ZNAME.stdout"; then
    fail "a file name was asked for although no estimate is complete"
  fi
  say "no results, no file name asked for"
}

# The results file $1 has the layout of one block; a second argument is a
# file whose lines 2 and following it must equal (the headless tool's).
check_results() {
  local file=$1 expected=${2:-}
  [[ -f $file ]] || fail "no results file $file"
  python3 - "$file" "$expected" <<'EOF' || fail "results file $file: see above"
import re, sys
path, expected = sys.argv[1], sys.argv[2]
data = open(path, "rb").read().decode("latin-1")
if not data.endswith("\r\n") or "\n" in data.replace("\r\n", ""):
    sys.exit("  lines must end with CR LF")
lines = data.split("\r\n")[:-1]
layout = [r"date      : \d{4}/\d{1,2}/\d{1,2}  \d{1,2}:\d{1,2}:\d{1,2}",
          r"parameters: -s \d -r \d\.\d -v \d+ -rp [\d -]{3}[\d -]{3} -pt \d -st \d+( -b)?( -nc)?",
          r"-{10}\+-{11}\+-{11}", r"simulated \| estimated \| rel\. error", r"-{10}\+-{11}\+-{11}"]
rows = lines[5:-4]
tail = [r"-{10}\+-{11}\+-{11}", r"mean error        : [ -]*\d+\.\d%",
        r"mean squared error: [ -]*\d+\.\d%", r""]
for pattern, line in zip(layout + [r"   [ \d]?\d+\.\d   \|   [ \d]?\d+\.\d    \|   [ -]*\d+\.\d%"] * len(rows) + tail,
                         lines[:5] + rows + lines[-4:]):
    if not re.fullmatch(pattern, line):
        sys.exit(f"  line {line!r} does not have the layout {pattern!r}")
if not rows:
    sys.exit("  no estimate in the results")
for row in rows:
    s, e, p = (float(x.strip(" %")) for x in row.split("|"))
    # S is printed to one decimal: the error it implies is close, not exact.
    if abs(100 * (e - s) / s - p) > 100 * 0.05 / s + 0.06:
        sys.exit(f"  row {row!r}: the error does not belong to the rates")
if expected:
    want = open(expected, "rb").read().decode("latin-1").split("\r\n")[1:]
    if data.split("\r\n")[1:] != want:
        sys.exit("  the block differs from the headless tool's:\n" +
                 "\n".join(data.split("\r\n")[1:]) + "\n  instead of\n" + "\n".join(want))
print("  results file " + path + ": " + ", ".join(r.split("|")[1].strip() for r in rows) +
      " recorded, layout " + ("and content as the headless tool's" if expected else "right"))
EOF
}
