#!/usr/bin/env bash
# Installs what the page needs, when missing: Emscripten and python3 to build
# and serve it, brotli for its precompressed copies; with --browser also
# Chromium, Firefox ESR, nginx, Node.js and npm to test it (Debian's
# packages; npm only when none came with Node.js).
set -euo pipefail
packages=(emscripten python3 brotli)
command -v node >/dev/null || packages+=(nodejs)
if [[ ${1:-} == --browser ]]; then
  packages+=(chromium firefox-esr nginx)
  command -v npm >/dev/null || packages+=(npm)
fi
"$(dirname "$0")/install_missing.sh" "${packages[@]}"
