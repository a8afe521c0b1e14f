#!/usr/bin/env bash
# Installs what zerath needs to build and test on Debian 12, when missing.
set -euo pipefail
packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev
          libbenchmark-dev xvfb xdotool x11-apps x11-utils openbox libx11-dev libxext-dev python3
          clang libclang-rt-14-dev
          xterm dpkg-dev man-db desktop-file-utils file lintian appstream
          libmicrohttpd-dev libqrencode-dev zbar-tools
          libutf8proc-dev libfreetype-dev libharfbuzz-dev libfribidi-dev fonts-dejavu-core
          iproute2 nginx openssl)
# The class behind nginx (tests/class_proxy) drives its followers with node.
command -v node >/dev/null || packages+=(nodejs)
"$(dirname "$0")/install_missing.sh" "${packages[@]}"
