#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time (default 60 s each).
#   scripts/fuzz.sh [SECONDS]
# A crash leaves its input in build-fuzz/crashes/ and fails the script; turn
# every such input into a unit test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CXX=clang++ cmake -S . -B build-fuzz -DZERATH_FUZZ=ON -DZERATH_WITH_SDL=OFF -DZERATH_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target options_fuzz prompt_fuzz -j"$(nproc)"
mkdir -p build-fuzz/crashes
for target in options_fuzz prompt_fuzz; do
  corpus=build-fuzz/corpus/${target%_fuzz}
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/${target%_fuzz}/* "$corpus"/ 2>/dev/null || true
  echo "fuzzing $target for $seconds s"
  ./build-fuzz/$target -max_total_time="$seconds" -artifact_prefix=build-fuzz/crashes/$target- \
    -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
done
