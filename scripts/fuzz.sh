#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time (default 60 s each).
#   scripts/fuzz.sh [SECONDS]
# A crash leaves its input in build-fuzz/crashes/ and fails the script; turn
# every such input into a unit test (tests/robustness/).  The full output of
# each run is kept in build-fuzz/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CXX=clang++ cmake -S . -B build-fuzz -DZERATH_FUZZ=ON -DZERATH_WERROR=ON -DZERATH_WITH_SDL=OFF -DZERATH_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target options_fuzz prompt_fuzz -j"$(nproc)" >/dev/null
mkdir -p build-fuzz/crashes
status=0
# A command line and a burst of keys are short; longer inputs only slow the search.
for entry in options_fuzz:256 prompt_fuzz:512; do
  target=${entry%%:*}
  max_len=${entry#*:}
  corpus=build-fuzz/corpus/${target%_fuzz}
  log=build-fuzz/$target.log
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/${target%_fuzz}/* "$corpus"/ 2>/dev/null || true
  echo "fuzzing $target for $seconds s"
  if ./build-fuzz/tests/fuzz/$target -max_total_time="$seconds" -max_len="$max_len" \
      -artifact_prefix=build-fuzz/crashes/$target- -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
  else
    status=1
    echo "$target failed; the end of its output ($log):"
    tail -n 40 "$log"
  fi
done
exit $status
