#!/usr/bin/env bash
# Installs what is missing, builds, and starts zerath with the given options.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh >/dev/null
exec ./build/zerath "$@"
