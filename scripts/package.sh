#!/usr/bin/env bash
# Builds the Debian package: a build of its own with the compiler and linker
# flags Debian's dpkg-buildflags gives (hardening), without the tests and
# benchmarks, then cpack.  The package's file times are the time of the last
# commit (or SOURCE_DATE_EPOCH when set), so that two builds of one commit
# give the same bytes.
#
#   scripts/package.sh [BUILD-DIR]      (default: build-package)
#
# Prints the path of the package, BUILD-DIR/deb/zerath_VERSION_ARCH.deb.
set -euo pipefail
# The folders cpack makes for the package take their modes from the umask
# (077 would give drwx------ in the .deb); as dpkg-buildpackage does, the
# package is built under 022, so that its bytes do not depend on the builder's.
umask 022
cd "$(dirname "$0")/.."
dir=${1:-build-package}
./scripts/setup.sh
# None: the optimisation and the debugging information are those of
# dpkg-buildflags alone, as in Debian's own builds.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=None -DZERATH_DEBIAN_FLAGS=ON -DBUILD_TESTING=OFF \
  -DZERATH_BENCH=OFF -DZERATH_FUZZ=OFF -DZERATH_SANITIZE=OFF >/dev/null
cmake --build "$dir" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
dir=$(cd "$dir" && pwd)
rm -rf "$dir/deb"
(cd "$dir" && cpack -G DEB -B "$dir/deb" >/dev/null)
ls "$dir"/deb/zerath_*.deb
