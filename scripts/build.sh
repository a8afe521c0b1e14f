#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with --sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
# The project's warnings are errors here, as in CI.
flags=(-DZERATH_WERROR=ON)
if [[ ${1:-} == --sanitize ]]; then
  dir=build-sanitize
  flags+=(-DZERATH_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DZERATH_BENCH=OFF)
else
  flags+=(-DZERATH_BENCH=ON)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
