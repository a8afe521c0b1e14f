#!/usr/bin/env bash
# The C++ code of src, tools, tests and bench against .clang-format, with
# clang-format 14 (Debian 12's).
#   scripts/format_check.sh         prints each place that differs; fails if any
#   scripts/format_check.sh --fix   formats those files in place
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install_missing.sh clang-format-14
mapfile -t files < <(git ls-files -- {src,tools,tests,bench}/'*'.{cpp,h})
if [[ ${1:-} == --fix ]]; then
  clang-format-14 -i "${files[@]}"
  exit 0
fi
clang-format-14 --dry-run -Werror "${files[@]}"
echo "format check passed: ${#files[@]} files"
