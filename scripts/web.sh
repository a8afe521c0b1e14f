#!/usr/bin/env bash
# zerath as a web page.
#   scripts/web.sh           install what is missing, build into build-web/ and serve
#                            the page on http://127.0.0.1:8080/
#   scripts/web.sh --build   build only: the site is build-web/site/ (index.html,
#                            zerath.js, zerath.wasm, the page's scripts and style),
#                            for any static file server
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/web_setup.sh
# Emscripten's tools run on node, which does not look where Debian keeps its
# JavaScript modules by itself.
# awk reads the whole list: a reader that stops early would end dpkg by
# SIGPIPE now and then, and pipefail would end this script with it.
acorn=$(dpkg -L node-acorn | awk '/\/nodejs\/acorn$/ && !seen { print; seen = 1 }')
export NODE_PATH=${acorn%/acorn}
emcmake cmake -S web -B build-web -DZERATH_WERROR=ON >/dev/null 2> >(grep -v "^configure:" >&2)
cmake --build build-web -j4
[[ ${1:-} == --build ]] && exit 0
echo "zerath: the page is on http://127.0.0.1:8080/ (Ctrl-C stops the server)"
exec python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web/site
