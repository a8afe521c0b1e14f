#!/usr/bin/env bash
# Installs what is missing, builds zerath-class and the program's page (which
# the participants at home follow the sky in), and starts zerath-class with
# the given options.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh >/dev/null
./scripts/web.sh --build >/dev/null
exec ./build/zerath-class --site build-web/site "$@"
