#!/usr/bin/env bash
# ESLint on the project's JavaScript (tools/lint/eslint.config.js): the page,
# the class's participant page and the browser tests.  Installs ESLint from
# tools/lint/package-lock.json the first time.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=()
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)
((${#packages[@]} == 0)) || ./scripts/install_missing.sh "${packages[@]}"
if [[ ! -x tools/lint/node_modules/.bin/eslint ]]; then
  (cd tools/lint && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
tools/lint/node_modules/.bin/eslint -c tools/lint/eslint.config.js --max-warnings 0 \
  'web/site/*.js' 'tools/class/site/*.js' 'tests/**/*.mjs'
echo "JavaScript check passed"
